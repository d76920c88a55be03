# Cross-builds the 64-bit Windows program with mingw-w64 and runs what it builds under wine.
# The posix thread model: the win32 one of GCC 12 lacks std::mutex and its kin. Linked
# statically, so that the programs import nothing but KERNEL32, USER32 and the C runtime.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# wine64 itself, not the wine launcher: the program then keeps the caller's process, so that its
# exit status and the signals sent to it are its own. A prefix of the build's own, quiet.
set(VELT_WINE64 /usr/lib/wine/wine64 CACHE FILEPATH "wine64 of the tests")
set(VELT_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "wine prefix of the tests")
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${VELT_WINEPREFIX} WINEDEBUG=-all ${VELT_WINE64})
