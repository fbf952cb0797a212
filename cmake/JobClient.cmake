# Shared settings for every target of our own.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)

set(JC_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)

# jc_target(<target>): our warnings, the repository root as include root, the JSON
# header precompiled (it is the one heavy header that many files need).
function(jc_target target)
  target_compile_options(${target} PRIVATE ${JC_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${target} PRIVATE <nlohmann/json.hpp> <string> <vector> <memory> <functional>)
endfunction()

# jc_library(<target> SOURCES ... [DEPS ...]): a static library of our own.
function(jc_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  jc_target(${target})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# jc_test(<target> SOURCES ... [DEPS ...]): one GoogleTest program, registered with CTest.
function(jc_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  jc_target(${target})
  target_link_libraries(${target} PRIVATE test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endfunction()

# jc_bench(<target> SOURCES ... [DEPS ...]): one Google Benchmark program.
function(jc_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${target} ${ARG_SOURCES})
  jc_target(${target})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
