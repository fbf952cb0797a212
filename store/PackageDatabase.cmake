# The packaged job.db: built from resources/job-schema.sql into the application package after
# package_resources has laid resources/ out beside the programs.
find_program(SQLITE3_EXECUTABLE sqlite3 REQUIRED)

set(JOBCLIENT_PACKAGED_JOB_DB ${CMAKE_BINARY_DIR}/bin/resources/job.db
    CACHE INTERNAL "The job.db of the built application package")
set(JOB_DB_SCHEMA ${PROJECT_SOURCE_DIR}/resources/job-schema.sql)

# Packaged with a write-ahead log, as the client opens it: turning the mode on at the first start
# would cost that start a round of flushes.
# Written beside the target and renamed over it, so that a failed build leaves no half file. The
# pragma answers with the mode it set, which the build has no use for: it goes to /dev/null.
add_custom_command(
  OUTPUT ${JOBCLIENT_PACKAGED_JOB_DB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/resources
  COMMAND ${CMAKE_COMMAND} -E rm -f ${JOBCLIENT_PACKAGED_JOB_DB}.part
  COMMAND ${SQLITE3_EXECUTABLE} -bail ${JOBCLIENT_PACKAGED_JOB_DB}.part ".read ${JOB_DB_SCHEMA}" ".output /dev/null"
    "PRAGMA journal_mode=WAL;"
  COMMAND ${CMAKE_COMMAND} -E rename ${JOBCLIENT_PACKAGED_JOB_DB}.part ${JOBCLIENT_PACKAGED_JOB_DB}
  DEPENDS ${JOB_DB_SCHEMA}
  COMMENT "Building the packaged job.db"
  VERBATIM)
add_custom_target(package_database ALL DEPENDS ${JOBCLIENT_PACKAGED_JOB_DB})
add_dependencies(package_database package_resources)

# The benchmark program is defined after this folder; wire it once the whole tree is read.
function(jc_store_package_dependents)
  if(TARGET bench_store)
    add_dependencies(bench_store package_database)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL jc_store_package_dependents)
