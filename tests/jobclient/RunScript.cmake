# Runs a script through the built jobclient in a fresh sandbox of its own and expects exit
# status 0; with SHOT, also checks that the screenshot the script took is a PNG the size of
# the screen in pixels; with LOG_EXPECT (regular expressions joined by "|||"), that each matches
# in the request log the run left as requests.jsonl; with ERR_EXPECT, that it ends with status 1
# and each of its patterns matches one of the failures, of which there are no more. With STATUS
# (2: the program refuses to start), it ends with that status, having printed nothing and one line
# of errors that each ERR_EXPECT pattern matches. With WITHOUT_SAMPLE_DATA (the sample service's
# folder built into the program) and PYTHON, a copy of the program runs, in a temporary folder
# outside the tree and its built-in folder pointed at one that does not exist: bin/ copied
# elsewhere, the tree it was built in gone; its resources are copied beside it, unless
# WITHOUT_RESOURCES (the program copied alone). With BROKEN_SAMPLE_DATA as well, that copy has
# sample data beside it (bin/../tools/sample-service), one part broken: "cut-accounts"
# (accounts.json cut short), "data-a-file" (data/ a file, which cannot be listed, for root too),
# "accounts-missing" (data/ alone) or "accounts-a-pipe" (a named pipe no one writes).
#   cmake -DJOBCLIENT=... -DSCRIPT=... -DWORK_DIR=... -DSECONDS=100 "-DOPTIONS=--demo" [-DSHOT=home.png] -P RunScript.cmake
if(NOT SECONDS)
  set(SECONDS 100)
endif()
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# Files named as the script (resume-video.mov beside resume-video.jcs) are what it picks.
get_filename_component(script_dir ${SCRIPT} DIRECTORY)
get_filename_component(script_name ${SCRIPT} NAME_WE)
file(GLOB script_inputs ${script_dir}/${script_name}.*)
list(FILTER script_inputs EXCLUDE REGEX "\\.jcs$")
if(script_inputs)
  file(COPY ${script_inputs} DESTINATION ${WORK_DIR})
endif()
set(program ${JOBCLIENT})
if(WITHOUT_SAMPLE_DATA)
  execute_process(COMMAND mktemp -d OUTPUT_VARIABLE copy_dir OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(COPY ${JOBCLIENT} DESTINATION ${copy_dir}/bin)
  get_filename_component(program_name ${JOBCLIENT} NAME)
  get_filename_component(program_dir ${JOBCLIENT} DIRECTORY)
  if(NOT WITHOUT_RESOURCES)
    file(COPY ${program_dir}/resources DESTINATION ${copy_dir}/bin)
  endif()
  set(program ${copy_dir}/bin/${program_name})
  execute_process(COMMAND ${PYTHON} ${script_dir}/point-elsewhere.py ${program} ${WITHOUT_SAMPLE_DATA}
    RESULT_VARIABLE pointed OUTPUT_VARIABLE elsewhere ERROR_VARIABLE not_pointed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT pointed EQUAL 0)
    file(REMOVE_RECURSE ${copy_dir})
    message(FATAL_ERROR "the copy's built-in folder could not be pointed elsewhere: ${not_pointed}")
  endif()
  if(BROKEN_SAMPLE_DATA)
    # Made of copies only: nothing under the copy leads back into the tree it is removed with.
    set(beside ${copy_dir}/tools/sample-service)
    file(MAKE_DIRECTORY ${beside})
    if(BROKEN_SAMPLE_DATA STREQUAL "cut-accounts")
      # Cut after the first account's first member, as a copy that stopped half-way leaves it.
      file(READ ${WITHOUT_SAMPLE_DATA}/accounts.json accounts)
      string(FIND "${accounts}" "\"password\"" cut)
      string(SUBSTRING "${accounts}" 0 ${cut} accounts)
      file(WRITE ${beside}/accounts.json "${accounts}")
      file(MAKE_DIRECTORY ${beside}/data)
    elseif(BROKEN_SAMPLE_DATA STREQUAL "data-a-file")
      file(COPY ${WITHOUT_SAMPLE_DATA}/accounts.json DESTINATION ${beside})
      file(WRITE ${beside}/data "")
    elseif(BROKEN_SAMPLE_DATA STREQUAL "accounts-missing")
      file(MAKE_DIRECTORY ${beside}/data)
    elseif(BROKEN_SAMPLE_DATA STREQUAL "accounts-a-pipe")
      execute_process(COMMAND mkfifo ${beside}/accounts.json COMMAND_ERROR_IS_FATAL ANY)
      file(MAKE_DIRECTORY ${beside}/data)
    else()
      file(REMOVE_RECURSE ${copy_dir})
      message(FATAL_ERROR "no broken sample data named ${BROKEN_SAMPLE_DATA}")
    endif()
  endif()
endif()
execute_process(
  COMMAND ${program} ${OPTIONS} --no-launch-hold --no-page-warm-up --fresh --home ${WORK_DIR}/home --screen 320x568 --script ${SCRIPT}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE errors
  TIMEOUT ${SECONDS})
if(WITHOUT_SAMPLE_DATA)
  file(REMOVE_RECURSE ${copy_dir})
  # The patterns may name the folders the copy looked in.
  string(REPLACE "@COPY_DIR@" "${copy_dir}" ERR_EXPECT "${ERR_EXPECT}")
  string(REPLACE "@ELSEWHERE@" "${elsewhere}" ERR_EXPECT "${ERR_EXPECT}")
endif()
# The scripts write "SECRET" where a secret stands: no line the program writes may show it.
if(output MATCHES "SECRET" OR errors MATCHES "SECRET")
  message(FATAL_ERROR "a secret reached what the program wrote:\n${output}\n${errors}")
endif()
if(STATUS)
  # It refused to start: one line says why, and nothing ran.
  if(NOT status EQUAL STATUS)
    message(FATAL_ERROR "jobclient ended with ${status}, not ${STATUS}\n${output}\n${errors}")
  endif()
  string(REPLACE "|||" ";" patterns "${ERR_EXPECT}")
  foreach(pattern IN LISTS patterns)
    if(NOT errors MATCHES "${pattern}")
      message(FATAL_ERROR "it did not say ${pattern}\n${errors}")
    endif()
  endforeach()
  string(REGEX MATCHALL "\n" lines "${errors}")
  list(LENGTH lines line_count)
  if(NOT line_count EQUAL 1 OR NOT output STREQUAL "")
    message(FATAL_ERROR "not one line of errors and nothing else:\n${output}\n${errors}")
  endif()
  return()
elseif(ERR_EXPECT)
  # The script's failures are its subject: each pattern matches one of them, and there are no
  # others.
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "jobclient ended with ${status}, not 1\n${output}\n${errors}")
  endif()
  string(REPLACE "|||" ";" patterns "${ERR_EXPECT}")
  foreach(pattern IN LISTS patterns)
    if(NOT errors MATCHES "${pattern}")
      message(FATAL_ERROR "no failure said ${pattern}\n${errors}")
    endif()
  endforeach()
  string(REGEX MATCHALL "line [0-9]+: " said "${errors}")
  list(LENGTH said said_count)
  list(LENGTH patterns pattern_count)
  if(NOT said_count EQUAL pattern_count)
    message(FATAL_ERROR "${said_count} commands failed, not ${pattern_count}\n${errors}")
  endif()
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "jobclient ended with ${status}\n${output}\n${errors}")
endif()
if(LOG_EXPECT)
  # Read whole: log lines hold ";", which would split them as a list.
  file(READ ${WORK_DIR}/requests.jsonl log)
  string(REPLACE "|||" ";" patterns "${LOG_EXPECT}")
  foreach(pattern IN LISTS patterns)
    if(NOT log MATCHES "${pattern}")
      message(FATAL_ERROR "the request log matches no ${pattern}")
    endif()
  endforeach()
endif()
if(NOT SHOT)
  return()
endif()

set(shot ${WORK_DIR}/${SHOT})
if(NOT EXISTS ${shot})
  message(FATAL_ERROR "the script wrote no screenshot ${shot}")
endif()
file(READ ${shot} signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${shot} is not a PNG (${signature})")
endif()
# The IHDR chunk follows the signature: length, type, then width and height (big-endian).
file(READ ${shot} size OFFSET 16 LIMIT 8 HEX)
# 320 × 568 points at 2 pixels a point.
if(NOT size STREQUAL "0000028000000470")
  message(FATAL_ERROR "${shot} is not 640 × 1136 pixels (${size})")
endif()
