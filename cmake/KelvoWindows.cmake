# Windows cross build (MinGW-w64) of the standalone application and the VST3
# plug-in: the image libraries Debian's JUCE leaves out, self-contained
# binaries, and the smoke test's own programs (a settings probe and a VST3 host).
# Included from the top-level CMakeLists.txt when CMAKE_SYSTEM_NAME is Windows;
# tools/windows/build.sh prepares KELVO_WINDOWS_DEPS and configures with
# cmake/mingw-w64-x86_64.cmake.

set(KELVO_WINDOWS_DEPS "" CACHE PATH
    "Folder with the cross-built static libpng and libjpeg (include/, lib/)")

# Debian's JUCE has its bundled zlib, libpng and libjpeg removed and hard-codes
# JUCE_INCLUDE_{ZLIB,PNGLIB,JPEGLIB}_CODE=0, so juce_graphics includes <png.h>
# and <jpeglib.h> and juce_core links "z". zlib comes from libz-mingw-w64-dev
# in the MinGW sysroot; libpng and libjpeg-turbo from our own static builds.
find_path(KELVO_PNG_INCLUDE_DIR png.h REQUIRED)
find_path(KELVO_JPEG_INCLUDE_DIR jpegint.h REQUIRED)
find_library(KELVO_PNG_LIBRARY NAMES libpng16.a REQUIRED)
find_library(KELVO_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
find_library(KELVO_ZLIB_LIBRARY NAMES libz.a REQUIRED)

target_include_directories(Kelvo PRIVATE ${KELVO_PNG_INCLUDE_DIR} ${KELVO_JPEG_INCLUDE_DIR})

# A static library's private link items travel to whatever links it: png before
# the zlib it needs.
target_link_libraries(Kelvo PRIVATE ${KELVO_PNG_LIBRARY} ${KELVO_JPEG_LIBRARY} ${KELVO_ZLIB_LIBRARY})

# One self-contained .exe and one self-contained plug-in DLL: libstdc++, libgcc
# and winpthread linked in, so they import nothing but Windows' own DLLs.
# -static also makes juce_core's bare "z" resolve to libz.a rather than the
# import library of zlib1.dll.
set(kelvo_static_link -static -static-libgcc -static-libstdc++)
foreach(kelvo_target IN ITEMS Kelvo_Standalone Kelvo_VST3)
    if(TARGET ${kelvo_target})
        target_link_options(${kelvo_target} PRIVATE ${kelvo_static_link}
            # Release: symbols stripped (halves the .exe, 11.9 MB to 6.6 MB).
            $<$<CONFIG:Release>:-s>)
    endif()
endforeach()

if(TARGET Kelvo_VST3)
    # The bundle Kelvo.vst3/Contents/x86_64-win/Kelvo.vst3 (JUCE's layout). The
    # DLL carries the same version resource and icon as the .exe: JUCE gives
    # one only to applications, so its generated resources.rc is compiled in
    # here too, through a copy (one generated file cannot belong to two targets).
    get_target_property(kelvo_generated Kelvo JUCE_GENERATED_SOURCES_DIRECTORY)
    set(kelvo_vst3_rc "${kelvo_generated}/resources-vst3.rc")
    add_custom_command(OUTPUT "${kelvo_vst3_rc}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${kelvo_generated}/resources.rc" "${kelvo_vst3_rc}"
        DEPENDS "${kelvo_generated}/resources.rc"
        VERBATIM)
    target_sources(Kelvo_VST3 PRIVATE "${kelvo_vst3_rc}")
    add_dependencies(Kelvo_VST3 Kelvo_Standalone)
endif()

# With an icon, JUCE's VST3 step also marks the bundle folder with Windows'
# "attrib +s" (so that Explorer shows the icon from its desktop.ini), a command
# a Linux build machine does not have. Here it does nothing; the installer sets
# the attribute on the installed folder instead.
if(NOT TARGET attrib)
    add_executable(attrib IMPORTED)
    set_target_properties(attrib PROPERTIES IMPORTED_LOCATION /bin/true)
endif()

# The smoke test's settings probe (tools/windows/settings_probe.cpp): the real
# processor and platform layer writing the settings file, as a console program.
add_executable(kelvo_settings_probe ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows/settings_probe.cpp)
target_link_libraries(kelvo_settings_probe PRIVATE kelvo_dev)
target_compile_options(kelvo_settings_probe PRIVATE ${KELVO_WARNING_FLAGS})
target_link_options(kelvo_settings_probe PRIVATE ${kelvo_static_link})

# The smoke test's VST3 host (tools/windows/vst3_host.cpp): JUCE's own VST3
# hosting, as a console program that loads the built or installed plug-in. It
# compiles its own copy of the JUCE modules it needs, without the plug-in's
# definitions.
juce_add_console_app(kelvo_vst3_host PRODUCT_NAME "kelvo_vst3_host")
target_sources(kelvo_vst3_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows/vst3_host.cpp)
target_compile_definitions(kelvo_vst3_host PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1 # runDispatchLoopUntil: the host's own loop while the editor shows
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0)
target_include_directories(kelvo_vst3_host PRIVATE ${KELVO_PNG_INCLUDE_DIR} ${KELVO_JPEG_INCLUDE_DIR})
target_link_libraries(kelvo_vst3_host PRIVATE
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    ${KELVO_PNG_LIBRARY} ${KELVO_JPEG_LIBRARY} ${KELVO_ZLIB_LIBRARY})
# Warnings as errors for its own source only, as for the product's.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/tools/windows/vst3_host.cpp
    PROPERTIES COMPILE_OPTIONS "${KELVO_WARNING_FLAGS}")
target_link_options(kelvo_vst3_host PRIVATE ${kelvo_static_link})
