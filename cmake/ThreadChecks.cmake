# Thread notes that are checked (source/common/ThreadRole.h): on in Debug builds and wherever
# REELBOX_THREAD_CHECKS is set (the sanitizer builds set it, scripts/sanitizer-tests.sh). The shipped
# Release build leaves them out.
option(REELBOX_THREAD_CHECKS "Abort when a function runs on a thread its note does not name" OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(REELBOX_THREAD_CHECKS ON)
endif()
