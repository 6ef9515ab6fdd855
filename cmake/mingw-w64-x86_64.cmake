# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model, which std::thread needs). Libraries are looked for only in
# the MinGW system folder and in the prefix the Windows libraries were built
# into ($TOLVANE_WINDOWS_PREFIX, see scripts/windows-deps).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOOLCHAIN_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${TOOLCHAIN_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_HOST}-windres)

if(DEFINED ENV{TOLVANE_WINDOWS_PREFIX})
  set(TOLVANE_WINDOWS_PREFIX "$ENV{TOLVANE_WINDOWS_PREFIX}")
else()
  set(TOLVANE_WINDOWS_PREFIX "$ENV{HOME}/.cache/tolvane/windows-x86_64")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_HOST} ${TOLVANE_WINDOWS_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} "${TOLVANE_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
