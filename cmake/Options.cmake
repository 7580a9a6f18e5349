# Build switches shared by every target.
option(REELBOX_BUILD_TESTS "Build the GoogleTest suite" ON)
option(REELBOX_BUILD_BENCHMARKS "Build the Google Benchmark programs" ON)
option(REELBOX_BUILD_PLUGIN "Build the plug-in formats (VST, VST3, LV2, Standalone)" ON)
set(REELBOX_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan + UBSan) or 'thread'")
set_property(CACHE REELBOX_SANITIZE PROPERTY STRINGS "" address thread)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()
