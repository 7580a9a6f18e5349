# JUCE's modules compiled once into one static library. The plug-in formats, the apps, the tests
# and the benchmarks all link it, so a change in our code never recompiles the framework.
add_library(reelbox_juce STATIC)

target_link_libraries(reelbox_juce
    PRIVATE
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_core
        juce::juce_cryptography
        juce::juce_data_structures
        juce::juce_events
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags
        # Debian's JUCE decodes images with the system's libpng and libjpeg.
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# JUCE's own codecs stop at WAV and AIFF: Debian's JUCE ships without the FLAC and Ogg sources.
# FLAC, Ogg Vorbis, Opus and MP3 are read by libsndfile instead (SndfileAudioFormat), which
# ReelboxFormats::registerAll registers after JUCE's basic formats. A JUCE codec switched on here
# would be registered before it and take over its files' extensions.
target_compile_definitions(reelbox_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_USE_MP3AUDIOFORMAT=0
        JUCE_USE_LAME_AUDIO_FORMAT=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_VST3_CAN_REPLACE_VST2=1
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)

set_target_properties(reelbox_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
reelbox_hide_symbols(reelbox_juce)

# Consumers compile against the same module headers and configuration as the library itself.
target_include_directories(reelbox_juce SYSTEM INTERFACE
    $<TARGET_PROPERTY:reelbox_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(reelbox_juce INTERFACE
    $<TARGET_PROPERTY:reelbox_juce,COMPILE_DEFINITIONS>)

# The standalone plays through JACK as well as through ALSA: most Linux audio setups, PipeWire's
# included, offer JACK. Only the device module reads the switch, and it loads libjack when the
# device list is built, so a machine without JACK (or without a running server) still starts: the
# JACK type is listed with no devices, and the standalone opens ALSA.
set_source_files_properties("${JUCE_MODULES_DIR}/juce_audio_devices/juce_audio_devices.cpp"
    TARGET_DIRECTORY reelbox_juce
    PROPERTIES COMPILE_DEFINITIONS JUCE_JACK=1)
