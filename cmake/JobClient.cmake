# Shared settings for every target of our own.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
if(JOBCLIENT_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

set(JC_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# In a batch a source is no longer the main file, so a class of its own that holds a file-local
# type would be taken for a header's.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND JC_WARNINGS -Wno-subobject-linkage)
endif()
# The g++ build is the warning gate; the clang fuzz tree reports clang's own warnings without
# stopping on them.
if(JOBCLIENT_FUZZ)
  list(APPEND JC_WARNINGS -Wno-error)
endif()

# The JSON header is the one heavy header that many files need. It is precompiled once, in
# jc_pch, and every target of ours reuses that one: a precompiled header takes about 100 MB,
# and one per target took gigabytes.
# -pthread defines _REENTRANT, which the header must be built with for every target to use it.
add_compile_options(-pthread)
add_library(jc_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_compile_options(jc_pch PRIVATE ${JC_WARNINGS})
target_link_libraries(jc_pch PRIVATE nlohmann_json::nlohmann_json)
target_precompile_headers(jc_pch PRIVATE <nlohmann/json.hpp> <string> <vector> <memory> <functional>)

# Test programs are compiled without optimisation: that halves their compile time, the larger
# part of a whole build, and the libraries they test are still built as the program ships them.
set(JC_TEST_OPTIONS -O0)

# Test programs share a second one that adds GoogleTest: its headers cost a test file more than
# the file's own code. Built with the same flags as the test programs (GTest's definitions).
add_library(jc_test_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_compile_options(jc_test_pch PRIVATE ${JC_WARNINGS} ${JC_TEST_OPTIONS})
target_link_libraries(jc_test_pch PRIVATE nlohmann_json::nlohmann_json GTest::gtest)
target_precompile_headers(jc_test_pch PRIVATE <nlohmann/json.hpp> <string> <vector> <memory> <functional>
  <optional> <filesystem> <map> <gtest/gtest.h>)

# jc_target(<target>): our warnings, the repository root as include root, the shared
# precompiled header.
function(jc_target target)
  target_compile_options(${target} PRIVATE ${JC_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${target} REUSE_FROM jc_pch)
endfunction()

# jc_link_dependency(<target> <PRIVATE|PUBLIC|INTERFACE> <shared> STATIC <archive>...): links
# <shared> into the programs built on <target>, but the <archive>s into a program whose
# JC_STATIC_DEPENDENCIES property is on. Such a program (the page program) is started for every
# site, and each shared library it loads costs its start mappings, relocations and page faults.
# <shared> still gives <target> itself its include directories.
function(jc_link_dependency target visibility shared)
  cmake_parse_arguments(ARG "" "" "STATIC" ${ARGN})
  set(static_wanted "$<BOOL:$<TARGET_PROPERTY:JC_STATIC_DEPENDENCIES>>")
  set(items "$<$<NOT:${static_wanted}>:${shared}>")
  foreach(archive ${ARG_STATIC})
    list(APPEND items "$<${static_wanted}:${archive}>")
  endforeach()
  target_link_libraries(${target} ${visibility} ${items})
endfunction()

# jc_library(<target> SOURCES ... [DEPS ...]): a static library of our own.
function(jc_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  jc_target(${target})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# jc_own_archives(<out> <target>...): the archives of our own static libraries that the
# <target>s link, however indirectly.
function(jc_own_archives out)
  set(queue ${ARGN})
  set(seen)
  set(archives)
  while(queue)
    list(POP_FRONT queue item)
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(imported ${item} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    if(type STREQUAL "STATIC_LIBRARY")
      list(APPEND archives "$<TARGET_FILE:${item}>")
    endif()
    get_target_property(linked ${item} LINK_LIBRARIES)
    foreach(dependency ${linked})
      if(NOT dependency MATCHES "\\$<")
        list(APPEND queue ${dependency})
      endif()
    endforeach()
  endwhile()
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

# jc_test(<target> SOURCES ... [DEPS ...]): one GoogleTest program, registered with CTest. A
# program named in JOBCLIENT_TEST_SHARDS as <target>=<n> runs as n tests, <target>_1of<n> and on,
# each with every n-th of its cases (GoogleTest's own sharding), started before the other tests:
# the page tests' programs take minutes of processor time alone, and split they no longer
# finish long after the rest.
function(jc_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${JC_WARNINGS} ${JC_TEST_OPTIONS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${target} REUSE_FROM jc_test_pch)
  target_link_libraries(${target} PRIVATE test_support ${ARG_DEPS} GTest::gtest GTest::gmock)
  # Our archives are named again before the program's own objects. Both generate the templates
  # they share (the JSON type, the standard containers), and the linker keeps the copy of the
  # first file it meets: the test's, unoptimised, under which the libraries' own code ran up to
  # five times slower than it ships. mold takes a symbol from an archive named before the object
  # that needs it, and other linkers take nothing from it there, so the link is otherwise alike.
  jc_own_archives(archives test_support ${ARG_DEPS})
  target_link_options(${target} BEFORE PRIVATE ${archives})
  # All of a test program's sources in one batch: what they instantiate (GoogleTest, the JSON
  # type) is then generated once per program.
  set_target_properties(${target} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
  # A sanitizer build's pages each start a page program under the sanitizer too: the ui and page
  # programs took some 22 minutes each under ThreadSanitizer on two cores shared with other work,
  # too near 25 for a limit that is only there to end a program that hangs.
  set(timeout 600)
  if(JOBCLIENT_TSAN OR JOBCLIENT_ASAN)
    set(timeout 2400)
  endif()
  set(shards 1)
  foreach(entry ${JOBCLIENT_TEST_SHARDS})
    if(entry MATCHES "^${target}=([0-9]+)$")
      set(shards ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(shards EQUAL 1)
    add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
    set_tests_properties(${target} PROPERTIES TIMEOUT ${timeout})
    return()
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(name ${target}_${number}of${shards})
    add_test(NAME ${name} COMMAND ${target} --gtest_color=no)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} COST 100
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
  endforeach()
endfunction()

# jc_bench(<target> SOURCES ... [DEPS ...]): one Google Benchmark program. With
# JOBCLIENT_BENCHMARKS=LINK (what the CI builds) it is compiled as the test programs are (without
# optimisation, the tests' precompiled header) and linked, never run: a program that cannot link
# fails the build. With COMPILE its sources are only checked by the compiler, together with the
# other programs that are only checked (jc_check_together): no code, no link.
function(jc_bench target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(JOBCLIENT_BENCHMARKS STREQUAL "COMPILE")
    jc_checked_program(${target} SOURCES ${ARG_SOURCES})
  else()
    add_executable(${target} ${ARG_SOURCES})
    if(JOBCLIENT_BENCHMARKS STREQUAL "LINK")
      target_compile_options(${target} PRIVATE ${JC_WARNINGS} ${JC_TEST_OPTIONS})
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
      # GoogleTest only for the precompiled header's definitions; nothing of it is linked in.
      target_link_libraries(${target} PRIVATE GTest::gtest)
      target_precompile_headers(${target} REUSE_FROM jc_test_pch)
    else()
      jc_target(${target})
    endif()
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY JOBCLIENT_BENCH_SOURCES "${path}")
  endforeach()
endfunction()

# jc_bench_all_built(<folder>): every program source in <folder> (a .cpp) belongs to a benchmark
# program, so that none is left out of the build unseen.
function(jc_bench_all_built folder)
  get_property(built GLOBAL PROPERTY JOBCLIENT_BENCH_SOURCES)
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(source ${sources})
    if(NOT source IN_LIST built)
      message(FATAL_ERROR "${source} belongs to no benchmark program: name it in a jc_bench of ${folder}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# Programs that the plain build only checks with the compiler (the benchmarks and the fuzz
# targets) are checked in one translation unit, each program's sources in a namespace of its own
# (cmake/CheckedTogether.cmake): alone, each paid the precompiled header and our own headers,
# which cost it more than its own code. A program's target still checks it alone when built by
# name (cmake --build build --target bench_voice); the build checks them together.
# jc_checked_program(<target> [SHARED] SOURCES ...): <target> is such a program (SHARED: sources
# that the programs share, checked at file scope); its definitions and include directories, and
# those of what it links, apply to the whole unit.
function(jc_checked_program target)
  cmake_parse_arguments(ARG "SHARED" "" "SOURCES" ${ARGN})
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${ARG_SOURCES})
  jc_checked_target(${target})
  set(group ${target})
  if(ARG_SHARED)
    set(group shared)
  endif()
  foreach(source ${ARG_SOURCES})
    get_filename_component(path ${source} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY JOBCLIENT_CHECKED_ENTRIES "${group}|${path}")
    set_property(GLOBAL APPEND PROPERTY JOBCLIENT_CHECKED_SOURCES "${path}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY JOBCLIENT_CHECKED_TARGETS ${target})
endfunction()

# Compiled as the test programs are (without optimisation, the tests' precompiled header), and
# only checked (cmake/syntax-only).
function(jc_checked_target target)
  target_compile_options(${target} PRIVATE ${JC_WARNINGS} ${JC_TEST_OPTIONS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE GTest::gtest)
  target_precompile_headers(${target} REUSE_FROM jc_test_pch)
  set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/syntax-only
    UNITY_BUILD OFF)
endfunction()

# jc_check_together(<target>): the one unit that checks every program jc_checked_program named.
function(jc_check_together target)
  get_property(entries GLOBAL PROPERTY JOBCLIENT_CHECKED_ENTRIES)
  get_property(sources GLOBAL PROPERTY JOBCLIENT_CHECKED_SOURCES)
  get_property(programs GLOBAL PROPERTY JOBCLIENT_CHECKED_TARGETS)
  if(NOT programs)
    return()
  endif()
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  list(JOIN entries "\n" manifest_text)
  file(CONFIGURE OUTPUT ${manifest} CONTENT "${manifest_text}\n" @ONLY)
  set(unit ${CMAKE_CURRENT_BINARY_DIR}/${target}.cxx)
  add_custom_command(OUTPUT ${unit}
    COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -DOUTPUT=${unit} -P ${PROJECT_SOURCE_DIR}/cmake/CheckedTogether.cmake
    DEPENDS ${manifest} ${sources} ${PROJECT_SOURCE_DIR}/cmake/CheckedTogether.cmake
    COMMENT "Gathering the checked programs' sources")
  add_library(${target} OBJECT ${unit})
  jc_checked_target(${target})
  foreach(program ${programs})
    get_target_property(libraries ${program} LINK_LIBRARIES)
    if(libraries)
      # A program's own checked targets (the fuzz environment) only bring what they link.
      list(REMOVE_ITEM libraries ${programs})
      target_link_libraries(${target} PRIVATE ${libraries})
    endif()
    get_target_property(definitions ${program} COMPILE_DEFINITIONS)
    if(definitions)
      target_compile_definitions(${target} PRIVATE ${definitions})
    endif()
  endforeach()
endfunction()
