# i386 as Debian builds it: the compiler's own defaults (i686, x87 floating point, no SSE2).
set(PELLOID_CROSS_TRIPLE i686-linux-gnu)
set(PELLOID_CROSS_DEBARCH i386)
set(PELLOID_CROSS_MULTIARCH i386-linux-gnu)
set(PELLOID_CROSS_QEMU qemu-i386-static)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
