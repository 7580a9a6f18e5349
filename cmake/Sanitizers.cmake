# Sanitizer builds: 'address' is ASan + LeakSanitizer + UBSan, 'thread' is TSan.
#
# ASan and UBSan go on our code (the product library, the apps and the tests) but not on JUCE: JUCE's
# objects then have exactly the flags of the normal build and come from ccache instead of a third
# compile of the framework, which keeps CI within its time. Every allocation and free is still
# checked, since ASan replaces them for the whole process; bugs inside JUCE are the fuzz build's
# (cmake/Fuzzing.cmake), which instruments everything. REELBOX_SANITIZE_JUCE instruments JUCE here too.
#
# TSan always instruments JUCE: JUCE synchronises its threads, events and spin locks partly with its
# own atomics, which TSan cannot see in code it did not instrument, and reports races that are none.
option(REELBOX_SANITIZE_JUCE "Instrument JUCE too in an address-sanitizer build (slow to build, no ccache reuse)" OFF)

if(REELBOX_SANITIZE STREQUAL "address")
    # GCC leaves float-to-integer overflow out of "undefined"; a stored point of 1e30 seconds turned
    # into a frame index is exactly that fault, so it is asked for by name.
    set(REELBOX_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                                -fno-sanitize-recover=undefined,float-cast-overflow)
    set(REELBOX_SANITIZER_LINK_FLAGS -fsanitize=address,undefined,float-cast-overflow)
    set(REELBOX_SANITIZER_SKIPS_JUCE NOT ${REELBOX_SANITIZE_JUCE})
elseif(REELBOX_SANITIZE STREQUAL "thread")
    set(REELBOX_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    set(REELBOX_SANITIZER_LINK_FLAGS -fsanitize=thread)
    set(REELBOX_SANITIZER_SKIPS_JUCE FALSE)
elseif(NOT REELBOX_SANITIZE STREQUAL "")
    message(FATAL_ERROR "REELBOX_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(REELBOX_SANITIZER_FLAGS)
    if(REELBOX_SANITIZER_SKIPS_JUCE)
        add_compile_options("$<$<NOT:$<STREQUAL:$<TARGET_PROPERTY:NAME>,reelbox_juce>>:${REELBOX_SANITIZER_FLAGS}>")
    else()
        add_compile_options(${REELBOX_SANITIZER_FLAGS})
    endif()
    add_link_options(${REELBOX_SANITIZER_LINK_FLAGS})
endif()
