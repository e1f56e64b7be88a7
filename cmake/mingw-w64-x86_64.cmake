# Cross build for Windows x86-64 with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix).
# The posix-thread flavour of the compilers: JUCE and std::thread need
# winpthread, which the win32 flavour lacks.
#
#   cmake -S . -B build-windows/kelvo -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5
#
# KELVO_WINDOWS_DEPS: folder with the cross-built static libpng and libjpeg
# (include/, lib/), searched after the MinGW sysroot.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(kelvo_mingw_triple x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${kelvo_mingw_triple}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${kelvo_mingw_triple}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${kelvo_mingw_triple}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${kelvo_mingw_triple}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${kelvo_mingw_triple}-ranlib REQUIRED)

# Sub-builds (try_compile) see the same settings.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KELVO_WINDOWS_DEPS)

# Libraries and headers come from the MinGW sysroot (Debian's layout) and our
# own cross-built libraries only; programs (juceaide, awk) from the build host.
set(CMAKE_FIND_ROOT_PATH /usr/${kelvo_mingw_triple})
if(KELVO_WINDOWS_DEPS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${KELVO_WINDOWS_DEPS})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Host packages stay visible: JUCE's CMake package is the host's (its juceaide
# runs on the build machine); JUCE_DIR still has to be given when cross-compiling.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
