# A program of the game: its own sources, the game's objects (pelloid_core) and one backend's
# (pelloid_sdl or pelloid_headless), and where the data set the build wrote lies. The game, the
# runner, the tests, the fuzz targets and the benchmarks are each one of these.
#   pelloid_program(NAME BACKEND sdl|headless [SETTINGS] SOURCES file... [LIBRARIES lib...])
# SETTINGS adds the settings file's reader and options (pelloid_settings).
function(pelloid_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SETTINGS" "BACKEND" "SOURCES;LIBRARIES")
  add_executable(${name} ${arg_SOURCES}
    $<TARGET_OBJECTS:pelloid_core> $<TARGET_OBJECTS:pelloid_${arg_BACKEND}>)
  target_link_libraries(${name} PRIVATE pelloid_core pelloid_${arg_BACKEND} ${arg_LIBRARIES})
  if(arg_SETTINGS)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:pelloid_settings>)
    target_link_libraries(${name} PRIVATE pelloid_settings)
  endif()
  target_compile_definitions(${name} PRIVATE PELLOID_DATA_DIR="${PELLOID_DATA_DIR}")
endfunction()
