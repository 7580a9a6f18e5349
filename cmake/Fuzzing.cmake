# libFuzzer targets for every parser of outside data (tests/fuzz). They need clang and its fuzzer
# runtime, so they live in a build folder of their own:
#   CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DREELBOX_FUZZ=ON -DREELBOX_BUILD_PLUGIN=OFF
# Everything, JUCE included, gets the fuzzer's coverage hooks and ASan + UBSan, so the fuzzer is led
# into JUCE's WAV, AIFF and XML parsers as well as into our own code. The corpus replay test
# (tests/fuzz) needs none of this and is built in every configuration.
option(REELBOX_FUZZ "Build the libFuzzer targets (clang only, separate build folder)" OFF)

if(REELBOX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "REELBOX_FUZZ needs clang: configure a separate build folder with CC=clang-14 CXX=clang++-14")
    endif()
    if(NOT REELBOX_SANITIZE STREQUAL "")
        message(FATAL_ERROR "REELBOX_FUZZ brings its own sanitizers: leave REELBOX_SANITIZE empty")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=address,undefined)
endif()
