# Runs a QA script on a fresh data folder and checks that it worked: exit code 0, a log line that
# matches, and the pictures it was to take.
#   -DGAME=path -DSCRIPT=file -DDATA=folder -DEXPECT_LOG=regex [-DEXPECT_FILES=a.png|b.png]
# The pictures are written to the current folder.
file(REMOVE_RECURSE "${DATA}")
string(REPLACE "|" ";" expected_files "${EXPECT_FILES}")
foreach(old IN LISTS expected_files)
    file(REMOVE "${old}")
endforeach()
execute_process(COMMAND "${GAME}" --headless --seed 7 --data-dir "${DATA}" --script "${SCRIPT}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "exit code ${rc}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED EXPECT_LOG AND NOT err MATCHES "${EXPECT_LOG}")
    message(FATAL_ERROR "no log line matching '${EXPECT_LOG}'; stderr:\n${err}")
endif()
foreach(picture IN LISTS expected_files)
    if(NOT EXISTS "${picture}")
        message(FATAL_ERROR "the script did not write ${picture}")
    endif()
endforeach()
