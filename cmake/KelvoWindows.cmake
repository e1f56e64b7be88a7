# Windows cross build (MinGW-w64) of the standalone application: the image
# libraries Debian's JUCE leaves out, and a self-contained executable.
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

if(TARGET Kelvo_Standalone)
    # One self-contained .exe: libstdc++, libgcc and winpthread linked in, so it
    # imports nothing but Windows' own DLLs. -static also makes juce_core's
    # bare "z" resolve to libz.a rather than the import library of zlib1.dll.
    target_link_options(Kelvo_Standalone PRIVATE -static -static-libgcc -static-libstdc++
        # Release: symbols stripped (halves the .exe, 11.9 MB to 6.6 MB).
        $<$<CONFIG:Release>:-s>)
endif()

# The smoke test's settings probe (tools/windows/settings_probe.cpp): the real
# processor and platform layer writing the settings file, as a console program.
add_executable(kelvo_settings_probe ${CMAKE_CURRENT_SOURCE_DIR}/tools/windows/settings_probe.cpp)
target_link_libraries(kelvo_settings_probe PRIVATE kelvo_dev)
target_compile_options(kelvo_settings_probe PRIVATE ${KELVO_WARNING_FLAGS})
target_link_options(kelvo_settings_probe PRIVATE -static -static-libgcc -static-libstdc++)
