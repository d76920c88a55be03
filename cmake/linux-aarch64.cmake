# aarch64, little endian without the x86 vector paths. Needs g++-aarch64-linux-gnu and
# qemu-user-static.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELT_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
