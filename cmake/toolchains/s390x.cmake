# s390x: big-endian, unsigned char.
set(PELLOID_CROSS_TRIPLE s390x-linux-gnu)
set(PELLOID_CROSS_DEBARCH s390x)
set(PELLOID_CROSS_MULTIARCH s390x-linux-gnu)
set(PELLOID_CROSS_QEMU qemu-s390x-static)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
