# Configures the tree once as CASE says and expects the configure to fail, saying EXPECT (a regular
# expression): "unknown-benchmarks" gives JOBCLIENT_BENCHMARKS a value it does not know;
# "unnamed-bench-source" adds to bench/ a source that no benchmark program names, in a copy of the
# tree made of links (its bench/ a folder of its own), so that the tree itself is never touched.
# The build's cache and compiler facts are copied in first: a configure from nothing spends a
# minute finding what the build already knows.
#   cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -DCASE=... -DEXPECT=... -P ConfigureRefuses.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/build/CMakeFiles)
set(source ${SOURCE_DIR})
if(CASE STREQUAL "unknown-benchmarks")
  set(options -DJOBCLIENT_BENCHMARKS=SOMETIMES)
elseif(CASE STREQUAL "unnamed-bench-source")
  set(source ${WORK_DIR}/source)
  file(MAKE_DIRECTORY ${source}/bench)
  file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  foreach(entry ${entries})
    # Build folders and hidden ones are no part of the tree's sources.
    if(NOT entry MATCHES "^(build|\\.)" AND NOT entry STREQUAL "bench")
      file(CREATE_LINK ${SOURCE_DIR}/${entry} ${source}/${entry} SYMBOLIC)
    endif()
  endforeach()
  file(GLOB entries RELATIVE ${SOURCE_DIR}/bench ${SOURCE_DIR}/bench/*)
  foreach(entry ${entries})
    file(CREATE_LINK ${SOURCE_DIR}/bench/${entry} ${source}/bench/${entry} SYMBOLIC)
  endforeach()
  file(WRITE ${source}/bench/bench_unnamed.cpp "int unnamed();\n")
  set(options -DJOBCLIENT_BENCHMARKS=COMPILE)
else()
  message(FATAL_ERROR "no case named ${CASE}")
endif()

file(STRINGS ${BUILD_DIR}/CMakeCache.txt cache)
set(copied)
foreach(line IN LISTS cache)
  if(line MATCHES "^CMAKE_CACHEFILE_DIR:")
    set(line "CMAKE_CACHEFILE_DIR:INTERNAL=${WORK_DIR}/build")
  elseif(line MATCHES "^CMAKE_HOME_DIRECTORY:")
    set(line "CMAKE_HOME_DIRECTORY:INTERNAL=${source}")
  endif()
  string(APPEND copied "${line}\n")
endforeach()
file(WRITE ${WORK_DIR}/build/CMakeCache.txt "${copied}")
file(GLOB facts ${BUILD_DIR}/CMakeFiles/[0-9]*)
file(COPY ${facts} DESTINATION ${WORK_DIR}/build/CMakeFiles)

execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR}/build ${options}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${WORK_DIR})
if(status EQUAL 0)
  message(FATAL_ERROR "the configure passed:\n${output}\n${errors}")
endif()
string(REGEX REPLACE "\n *" " " said "${errors}")
if(NOT said MATCHES "${EXPECT}")
  message(FATAL_ERROR "the configure failed without saying ${EXPECT}:\n${errors}")
endif()
