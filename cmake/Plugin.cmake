# The plug-in in every format. The shared-code target holds only the factory; the rest comes from
# reelbox_engine, reelbox_ui and reelbox_juce, so the formats add nothing but JUCE's thin wrappers.
if(NOT REELBOX_BUILD_PLUGIN)
    return()
endif()

set(REELBOX_LV2_URI "https://zelvarlabs.example/plugins/reelbox")

juce_set_vst2_sdk_path("${CMAKE_SOURCE_DIR}/source/vst2")

juce_add_plugin(Reelbox
    PRODUCT_NAME "Reelbox"
    COMPANY_NAME "ZelvarLabs"
    COMPANY_WEBSITE "https://zelvarlabs.example"
    VERSION ${PROJECT_VERSION}
    PLUGIN_MANUFACTURER_CODE Zlvr
    PLUGIN_CODE rlbx
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST2_CATEGORY kPlugCategSynth
    VST3_CATEGORIES Instrument
    LV2URI "${REELBOX_LV2_URI}"
    FORMATS VST3 LV2 Standalone VST
    COPY_PLUGIN_AFTER_BUILD FALSE)

target_sources(Reelbox PRIVATE "${CMAKE_SOURCE_DIR}/source/PluginFactory.cpp")
target_link_libraries(Reelbox PRIVATE reelbox_engine reelbox_ui reelbox_warnings)

# Debian's LV2 client reports its plug-in name as the URI unless the URI is a compile definition,
# while the generated .ttl names the URI: hosts then fail to instantiate it.
target_compile_definitions(Reelbox PUBLIC JucePlugin_LV2URI="${REELBOX_LV2_URI}")

# The VST 2 interface reports REELBOX_VST2_VERSION (210 for 2.1.0) both as effect version and as
# vendor version; JUCE's wrapper would report 0x020100 and its own decimal encoding of it.
target_compile_definitions(Reelbox_VST PRIVATE JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY=1)
target_include_directories(Reelbox_VST PRIVATE "${REELBOX_GENERATED_INCLUDE_DIR}")
target_compile_options(Reelbox_VST PRIVATE -include "${CMAKE_SOURCE_DIR}/source/vst2/VstVersionOverride.h")

# What each format's host looks up. The VST 2 wrapper defines main_plugin under the symbol name
# "main", which old hosts look for.
reelbox_export_only(Reelbox_VST3 GetPluginFactory ModuleEntry ModuleExit)
reelbox_export_only(Reelbox_LV2 lv2_descriptor lv2ui_descriptor)
reelbox_export_only(Reelbox_VST VSTPluginMain main)
