# The one version number: the project's. It reaches the code through a generated header (the about
# panel, the renderer's --version, the VST 2.4 version code), the plug-in formats through
# juce_add_plugin (and so the LV2 TTL), and the package, the man pages and the host tests through
# PROJECT_VERSION. The changelog is history, written by hand: its newest entry must name it.
math(EXPR REELBOX_VST2_VERSION
     "${PROJECT_VERSION_MAJOR} * 100 + ${PROJECT_VERSION_MINOR} * 10 + ${PROJECT_VERSION_PATCH}")
set(REELBOX_GENERATED_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file("${CMAKE_SOURCE_DIR}/cmake/ReelboxVersion.h.in"
               "${REELBOX_GENERATED_INCLUDE_DIR}/ReelboxVersion.h" @ONLY)

file(STRINGS "${CMAKE_SOURCE_DIR}/packaging/changelog" changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^reelbox \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog's newest entry is not version ${PROJECT_VERSION}: ${changelog_head}")
endif()
