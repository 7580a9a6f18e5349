# The Debian package: what `cmake --install` puts where, and CPack's DEB generator
# (scripts/build-package.sh). Plug-ins go where every Linux host scans: /usr/lib/vst3, /usr/lib/lv2
# and /usr/lib/vst; the programs into /usr/bin. Run-time dependencies come from dpkg-shlibdeps.
if(NOT REELBOX_BUILD_PLUGIN)
    return()
endif()

set(REELBOX_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(packaged "${CMAKE_BINARY_DIR}/packaged")

# Man pages and the changelog compressed as Debian wants them: gzip -9 without a time stamp, so the
# package's bytes do not depend on when it was built.
set(compressed_files)
foreach(page reelbox.1 reelbox-render.1)
    configure_file("${REELBOX_PACKAGING_DIR}/man/${page}" "${packaged}/${page}" @ONLY)
    list(APPEND compressed_files "${packaged}/${page}")
endforeach()
configure_file("${REELBOX_PACKAGING_DIR}/changelog" "${packaged}/changelog" COPYONLY)
list(APPEND compressed_files "${packaged}/changelog")

set(gzipped_files)
foreach(file IN LISTS compressed_files)
    add_custom_command(OUTPUT "${file}.gz"
        COMMAND gzip -9n -c "${file}" > "${file}.gz"
        DEPENDS "${file}"
        VERBATIM)
    list(APPEND gzipped_files "${file}.gz")
endforeach()
add_custom_target(reelbox_packaged_files ALL DEPENDS ${gzipped_files})

# Plug-in binaries are loaded, never run: no execute bit.
set(library_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(program_permissions OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The VST3 bundle holds the binary in Contents/<arch>/; the LV2 bundle holds it beside its .ttl files.
get_target_property(vst3_bundle Reelbox_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(lv2_bundle Reelbox_LV2 JUCE_PLUGIN_ARTEFACT_FILE)
install(DIRECTORY "${vst3_bundle}" DESTINATION lib/vst3
    FILE_PERMISSIONS ${library_permissions} DIRECTORY_PERMISSIONS ${program_permissions})
install(DIRECTORY "${lv2_bundle}" DESTINATION lib/lv2
    FILE_PERMISSIONS ${library_permissions} DIRECTORY_PERMISSIONS ${program_permissions})
install(FILES "$<TARGET_FILE:Reelbox_VST>" DESTINATION lib/vst RENAME Reelbox.so
    PERMISSIONS ${library_permissions})
install(PROGRAMS "$<TARGET_FILE:Reelbox_Standalone>" DESTINATION bin RENAME reelbox)
install(TARGETS reelbox-render RUNTIME DESTINATION bin)

install(FILES "${REELBOX_PACKAGING_DIR}/reelbox.desktop" DESTINATION share/applications)
install(FILES "${REELBOX_PACKAGING_DIR}/reelbox.svg" DESTINATION share/icons/hicolor/scalable/apps)
install(FILES "${REELBOX_PACKAGING_DIR}/bash-completion/reelbox-render" DESTINATION share/bash-completion/completions)
install(FILES "${packaged}/reelbox.1.gz" "${packaged}/reelbox-render.1.gz" DESTINATION share/man/man1)
install(FILES "${REELBOX_PACKAGING_DIR}/copyright" "${packaged}/changelog.gz" DESTINATION share/doc/reelbox)

# install(TARGETS) strips only the targets it installs, and keeps their .comment section; the
# plug-ins and the standalone are copied as files. So a stripping install (CPack's CPACK_STRIP_FILES,
# `cmake --install --strip`) strips every binary here, as Debian's dh_strip would.
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE binaries "${root}/lib/vst3/Reelbox.vst3/*.so" "${root}/lib/lv2/Reelbox.lv2/*.so")
        list(APPEND binaries "${root}/lib/vst/Reelbox.so" "${root}/bin/reelbox" "${root}/bin/reelbox-render")
        foreach(binary IN LISTS binaries)
            execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded
                                    "${binary}" RESULT_VARIABLE status)
            if(NOT status EQUAL 0)
                message(FATAL_ERROR "strip failed on ${binary}")
            endif()
        endforeach()
    endif()
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME reelbox)
set(CPACK_PACKAGE_VENDOR ZelvarLabs)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audio-file player plug-in (VST3, LV2, VST) and playlist renderer")
# The long description: CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Reelbox is an audio-file player that lives inside a digital audio workstation:
an instrument plug-in that plays WAV, AIFF, FLAC, Ogg Vorbis, Opus and MP3
files from a playlist into the host's mixer, with cue points, an A-B loop,
auto-advance after a gap, MIDI-learned transport and a volume knob.

This package installs the plug-in as VST3, LV2 and VST 2.4, the standalone
program reelbox, and reelbox-render, which plays a playlist through the
plug-in's engine into a WAV file and reports its tracks as text or JSON.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZelvarLabs <packages@zelvarlabs.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zelvarlabs.example/reelbox")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps sees only linked libraries. JUCE opens the X11 libraries by name when a window
# opens (the standalone, the plug-ins' editors), which dpkg-shlibdeps cannot see; the renderer's
# plot draws its titles with a system font; the standalone opens JACK by name when it is chosen as
# its device type. Recommended: every desktop has them, and the renderer and the plug-ins' audio
# run without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxss1, fonts-dejavu-core, libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
