# arm64: little-endian, unsigned char.
set(PELLOID_CROSS_TRIPLE aarch64-linux-gnu)
set(PELLOID_CROSS_DEBARCH arm64)
set(PELLOID_CROSS_MULTIARCH aarch64-linux-gnu)
set(PELLOID_CROSS_QEMU qemu-aarch64-static)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
