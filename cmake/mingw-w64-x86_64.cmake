# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers (POSIX threads, which
# std::thread and Qt need). Libraries, headers and CMake packages are looked up only under the
# mingw sysroot and the folder where scripts/build-windows.sh installs the libraries it builds:
# $TOLKA_WINDOWS_CACHE, by default ~/.cache/tolka-windows.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOLKA_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOLKA_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOLKA_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TOLKA_MINGW}-windres)
set(CMAKE_AR ${TOLKA_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TOLKA_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{TOLKA_WINDOWS_CACHE})
  set(TOLKA_WINDOWS_CACHE "$ENV{TOLKA_WINDOWS_CACHE}")
else()
  set(TOLKA_WINDOWS_CACHE "$ENV{HOME}/.cache/tolka-windows")
endif()

set(CMAKE_FIND_ROOT_PATH
  /usr/${TOLKA_MINGW}
  ${TOLKA_WINDOWS_CACHE}/prefix
  ${TOLKA_WINDOWS_CACHE}/qt)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads only the .pc files of the libraries built for Windows.
set(ENV{PKG_CONFIG_LIBDIR} "${TOLKA_WINDOWS_CACHE}/prefix/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
