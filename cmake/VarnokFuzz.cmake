# The fuzz targets (tests/fuzz) need clang with its libFuzzer runtime. Where that works they are
# built as a second, clang-compiled project inside this build folder (build/fuzz), and each gets
# a test labelled "fuzz" that runs it for a few seconds from its seed inputs; elsewhere they are
# left out.

find_program(VARNOK_CLANGXX NAMES clang++)
# Only a working result is kept, so installing clang later is noticed at the next configure.
if(VARNOK_CLANGXX AND NOT VARNOK_FUZZ_WORKS)
  set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
  file(WRITE ${probe_dir}/probe.cpp
       "#include <cstddef>\n#include <cstdint>\n"
       "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }\n")
  execute_process(
    COMMAND ${VARNOK_CLANGXX} -fsanitize=fuzzer,address,undefined probe.cpp -o probe
    WORKING_DIRECTORY ${probe_dir} RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE_RECURSE ${probe_dir})
  if(probe_result EQUAL 0)
    set(VARNOK_FUZZ_WORKS ON CACHE INTERNAL "clang builds libFuzzer targets")
  endif()
endif()

if(NOT VARNOK_FUZZ_WORKS)
  message(STATUS "Fuzz targets left out: clang++ with libFuzzer (Debian clang) not found")
  return()
endif()

include(ExternalProject)
include(${PROJECT_SOURCE_DIR}/tests/fuzz/targets.cmake)
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
ExternalProject_Add(varnok_fuzz
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz
  BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
  CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VARNOK_CLANGXX} -DCMAKE_CXX_COMPILER_LAUNCHER=${CCACHE_PROGRAM}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${cores}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

foreach(name ${VARNOK_FUZZ_TARGETS})
  add_test(NAME fuzz_${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz.sh ${name} 3)
  set_tests_properties(fuzz_${name} PROPERTIES
    LABELS fuzz TIMEOUT 120
    ENVIRONMENT "BUILD_DIR=${CMAKE_BINARY_DIR};VARNOK_FUZZ_TEST=1")
endforeach()
