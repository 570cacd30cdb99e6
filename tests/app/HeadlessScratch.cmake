# A headless run that names no data folder plays on a fresh temporary one: nothing lands in the
# player's own data folder, and the temporary one is gone when the run ends.
#   -DGAME=path -DWORK=folder
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home-data" "${WORK}/tmp")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${WORK}/home-data" "TMPDIR=${WORK}/tmp"
                        "${GAME}" --headless --frames 30
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
file(GLOB in_home "${WORK}/home-data/*")
if(in_home)
    message(FATAL_ERROR "the headless run wrote into the player's data folder: ${in_home}")
endif()
if(NOT err MATCHES "headless run keeps its data in ${WORK}/tmp/plumvale-")
    message(FATAL_ERROR "no log line naming the temporary data folder; stderr:\n${err}")
endif()
file(GLOB left "${WORK}/tmp/*")
if(left)
    message(FATAL_ERROR "the temporary data folder outlived the run: ${left}")
endif()
