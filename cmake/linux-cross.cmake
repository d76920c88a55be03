# Cross-builds for Linux on another processor with Debian's cross compiler for VELT_CROSS_TRIPLET
# (g++-TRIPLET), included by the toolchain file of each processor. The programs built run under
# qemu-user-static: the tests and their discovery start them through CMAKE_CROSSCOMPILING_EMULATOR,
# and the program tests start the converter through it too, as no binfmt handler need be there.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VELT_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VELT_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${VELT_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator by its full path (the tests start it with execve), with the processor's C and C++
# libraries from the cross compiler's own folder.
set(VELT_QEMU /usr/bin/qemu-${CMAKE_SYSTEM_PROCESSOR}-static CACHE FILEPATH "qemu-user of the cross build's tests")
set(CMAKE_CROSSCOMPILING_EMULATOR ${VELT_QEMU} -L /usr/${VELT_CROSS_TRIPLET})
