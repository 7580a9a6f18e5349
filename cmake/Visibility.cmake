# Our static libraries end up inside every plug-in binary. Compiled with default visibility, each
# binary would export all of JUCE and all of Reelbox, and a host that also loads a plug-in built
# against another JUCE could bind one plug-in's JUCE calls to the other's code. Hidden by default,
# a binary exports only what its format's wrapper marks for export: the entry points.
#
# Applied per library rather than through CMAKE_CXX_VISIBILITY_PRESET: the test programs interpose
# malloc, open and pthread calls, which must stay visible to the shared libraries they replace them
# for.
function(reelbox_hide_symbols target)
    set_target_properties(${target} PROPERTIES
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Hidden visibility cannot reach the standard library's templates: libstdc++ declares namespace std
# with default visibility, so every std::vector or std::map instantiation in our code or JUCE's
# would still be exported as a weak symbol that another plug-in's copy may override. A version
# script makes everything but the named entry points local.
function(reelbox_export_only target)
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
    list(JOIN ARGN "; " names)
    file(WRITE "${script}" "{\n  global: ${names};\n  local: *;\n};\n")
    target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()
