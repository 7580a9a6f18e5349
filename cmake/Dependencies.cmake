find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
# EBU R128 loudness and true peak of each track (loudness matching).
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)

if(REELBOX_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(REELBOX_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()
