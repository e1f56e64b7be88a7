# Where a Linux install puts Kelvo, and the Debian package made from it.
#
# Components (cmake --install BUILD [--prefix P] [--component C]):
#   application  the standalone as bin/kelvo, its desktop entry and its icon
#   vst3, lv2    the plug-in bundles in lib/vst3 and lib/lv2 (prefix /usr: where
#                hosts look system-wide)
#   vst3-user, lv2-user  the same bundles in .vst3 and .lv2, for the prefix $HOME
#                (where hosts look per user); only installed when asked for
# tools/install.sh chooses the prefixes and components; `cpack -G DEB` in the
# build folder packages the default components under /usr.

include(GNUInstallDirs)

set(KELVO_APP_ID "com.brimwork.kelvo" CACHE INTERNAL "Desktop entry and icon name (the bundle id)")
set(KELVO_EXECUTABLE "kelvo" CACHE INTERNAL "The standalone's command name once installed")
set(KELVO_PACKAGE_NAME "kelvo" CACHE INTERNAL "The Debian package's name")
set(KELVO_ICON_SIZE 256 CACHE INTERNAL "resources/icon.png is this many pixels square")

get_target_property(kelvo_vst3_bundle Kelvo_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(kelvo_lv2_bundle Kelvo_LV2 JUCE_PLUGIN_ARTEFACT_FILE)

install(PROGRAMS "$<TARGET_FILE:Kelvo_Standalone>"
    DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${KELVO_EXECUTABLE}" COMPONENT application)

configure_file("${PROJECT_SOURCE_DIR}/packaging/linux/kelvo.desktop.in"
    "${PROJECT_BINARY_DIR}/packaging/${KELVO_APP_ID}.desktop" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/packaging/${KELVO_APP_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT application)
install(FILES "${PROJECT_SOURCE_DIR}/resources/icon.png"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${KELVO_ICON_SIZE}x${KELVO_ICON_SIZE}/apps"
    RENAME "${KELVO_APP_ID}.png" COMPONENT application)

foreach(format vst3 lv2)
    install(DIRECTORY "${kelvo_${format}_bundle}" USE_SOURCE_PERMISSIONS
        DESTINATION "lib/${format}" COMPONENT ${format})
    install(DIRECTORY "${kelvo_${format}_bundle}" USE_SOURCE_PERMISSIONS
        DESTINATION ".${format}" COMPONENT ${format}-user EXCLUDE_FROM_ALL)
endforeach()

# The Debian package: the default components under /usr, dependencies from
# dpkg-shlibdeps (package dpkg-dev) and the libraries JUCE loads itself.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME "${KELVO_PACKAGE_NAME}")
set(CPACK_PACKAGE_VENDOR "Brimwork")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Analogue-style VU needle meter (standalone, VST3 and LV2)")
set(CPACK_PACKAGE_DESCRIPTION "Kelvo swings one needle (or two, in stereo) with the RMS level of the
incoming audio against a reference level, with an over lamp for full-scale
samples. A standalone application and VST3 and LV2 plug-ins.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brimwork <${KELVO_SUPPORT_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION "sound")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KELVO_WEB_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens these itself at run time (dlopen), where dpkg-shlibdeps cannot
# see them: X11 and its extension library for any window, the others for the
# cursor, screens, rendering and the JACK audio device when present.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1, libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kelvo_<version>_<arch>.deb
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_COMPONENTS_ALL application vst3 lv2)
include(CPack)
