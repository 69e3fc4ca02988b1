# The build's options, warnings and sanitizers (included by the top CMakeLists.txt).
option(PELLOID_WERROR "Treat warnings as errors" ON)
set(PELLOID_SANITIZE "" CACHE STRING "Sanitizers to build with: address (with undefined), thread, or empty")
if(PELLOID_SANITIZE STREQUAL "OFF")
  # A build folder configured when this was an on/off option.
  set(PELLOID_SANITIZE "" CACHE STRING "Sanitizers to build with: address (with undefined), thread, or empty" FORCE)
endif()
set_property(CACHE PELLOID_SANITIZE PROPERTY STRINGS "" address thread)
if(NOT PELLOID_SANITIZE MATCHES "^(|address|thread)$")
  message(FATAL_ERROR "PELLOID_SANITIZE is address, thread or empty, not '${PELLOID_SANITIZE}'")
endif()
option(PELLOID_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(PELLOID_TESTS "Build the tests" ON)
option(PELLOID_BENCH "Build the benchmarks" ON)
# Only the headless runner (and the tests, when asked): no SDL, X11, FluidSynth or FreeType, just
# the C++ runtime and zlib, so that it builds for any architecture with a cross compiler alone.
# It builds no data set: PELLOID_DATA_DIR names one made by an ordinary build.
option(PELLOID_HEADLESS_ONLY "Build only pelloid-headless (and the tests)" OFF)

add_compile_options(-Wall -Wextra -Wshadow)
# A multiply and add stay two roundings on every machine: GCC would otherwise fuse them into one
# instruction where the processor has it (arm64, s390x) and the game, the data generator and the
# tests would compute differently there than on amd64.
add_compile_options(-ffp-contract=off)
if(PELLOID_WERROR)
  add_compile_options(-Werror)
endif()

if(PELLOID_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(PELLOID_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(PELLOID_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

