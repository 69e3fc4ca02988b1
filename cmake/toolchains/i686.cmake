# i386 as Debian builds it: the compiler's own defaults (i686, x87 floating point, no SSE2).
set(PELLOID_CROSS_TRIPLE i686-linux-gnu)
set(PELLOID_CROSS_DEBARCH i386)
set(PELLOID_CROSS_MULTIARCH i386-linux-gnu)
set(PELLOID_CROSS_QEMU qemu-i386-static)
# An amd64 kernel runs i386 programs itself, on the processor's own x87 unit: through the cross
# C library's loader they run many times faster than under qemu-user, which stays for kernels
# built without 32-bit support.
set(PELLOID_CROSS_LOADER ld-linux.so.2)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
