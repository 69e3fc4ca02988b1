# What the three cross toolchain files share: Debian's cross compiler for TRIPLE, its C library
# under /usr/TRIPLE, zlib from the architecture's zlib1g-dev unpacked into build/sysroot-DEBARCH
# (scripts/test-cross.sh), and qemu-user (or the architecture's own loader, where the processor
# runs its programs) to run what is built (tests, the runner).
# Set PELLOID_CROSS_TRIPLE, PELLOID_CROSS_DEBARCH and PELLOID_CROSS_QEMU before including it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${PELLOID_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${PELLOID_CROSS_TRIPLE}-g++)

if(NOT PELLOID_CROSS_SYSROOT)
  get_filename_component(PELLOID_CROSS_SYSROOT
    "${CMAKE_CURRENT_LIST_DIR}/../../build/sysroot-${PELLOID_CROSS_DEBARCH}" ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${PELLOID_CROSS_TRIPLE} ${PELLOID_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# zlib is linked in whole, so the programs need nothing at run time but the C and C++
# libraries the cross compiler brought.
set(ZLIB_INCLUDE_DIR ${PELLOID_CROSS_SYSROOT}/usr/include CACHE PATH "")
set(ZLIB_LIBRARY ${PELLOID_CROSS_SYSROOT}/usr/lib/${PELLOID_CROSS_MULTIARCH}/libz.a CACHE FILEPATH "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${PELLOID_CROSS_QEMU};-L;/usr/${PELLOID_CROSS_TRIPLE})
# Where the processor runs the architecture's programs itself (PELLOID_CROSS_LOADER, i386 on
# amd64), they are started through the cross C library's loader instead.
if(PELLOID_CROSS_LOADER)
  set(loader /usr/${PELLOID_CROSS_TRIPLE}/lib/${PELLOID_CROSS_LOADER})
  execute_process(COMMAND ${loader} --help RESULT_VARIABLE loader_status OUTPUT_QUIET ERROR_QUIET)
  if(loader_status EQUAL 0)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${loader};--library-path;/usr/${PELLOID_CROSS_TRIPLE}/lib)
  endif()
endif()
