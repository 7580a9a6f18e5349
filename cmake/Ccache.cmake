# Rebuilding JUCE is the slowest part of every clean build, so reuse objects whenever ccache exists.
# base_dir makes the cache hits independent of where the tree and the build folder are.
find_program(REELBOX_CCACHE ccache)
if(REELBOX_CCACHE)
    set(REELBOX_CCACHE_LAUNCHER "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
        "${REELBOX_CCACHE}")
    set(CMAKE_C_COMPILER_LAUNCHER ${REELBOX_CCACHE_LAUNCHER})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${REELBOX_CCACHE_LAUNCHER})
endif()
