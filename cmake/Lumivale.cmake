# Helpers shared by the project's CMake files.

# How long each fuzz target's test may run at most, in seconds (it stops
# sooner once it has made 20000 runs); CI's preset gives each a shorter share.
set(LUMIVALE_FUZZ_SECONDS 60 CACHE STRING "The longest bounded run of each fuzz target's test, in seconds")

# lumivale_add_fuzzer(NAME SOURCES... LIBS ... CORPUS dir)
# Builds a libFuzzer target with clang and registers a short bounded run of it
# over its seed corpus as a CTest test, so that every test run exercises it.
function(lumivale_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT LUMIVALE_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  # libFuzzer writes new inputs into its first corpus folder: keep that one in
  # the build tree and read the committed seeds from the second.
  set(work "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
  file(MAKE_DIRECTORY "${work}")
  add_test(NAME fuzz_${name} COMMAND ${name} -runs=20000 -max_total_time=${LUMIVALE_FUZZ_SECONDS} "${work}" ${F_CORPUS})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
endfunction()

# lumivale_layer(TARGET FOLDER dir MAY_INCLUDE dir... [NO_SDL])
# What a library's own files (everything under FOLDER, less the folders of
# other layers inside it) may include of the project: the folders named in
# MAY_INCLUDE, and with NO_SDL no SDL or GL header either. The test
# `layering` (tests/layers) holds every file to its layer's rule.
function(lumivale_layer target)
  cmake_parse_arguments(L "NO_SDL" "FOLDER" "MAY_INCLUDE" ${ARGN})
  list(JOIN L_MAY_INCLUDE "," may)
  set(sdl "")
  if(L_NO_SDL)
    set(sdl "no-sdl")
  endif()
  set_property(GLOBAL APPEND PROPERTY LUMIVALE_LAYERS "${target} ${L_FOLDER} ${may} ${sdl}")
endfunction()
