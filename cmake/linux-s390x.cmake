# s390x, big endian: the conversions' portable path on a processor whose byte order is not the
# files'. Needs g++-s390x-linux-gnu and qemu-user-static.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VELT_CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
