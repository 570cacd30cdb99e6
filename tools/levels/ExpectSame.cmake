# Runs one plumvale-levels command twice and checks that it succeeds with the same, non-empty
# output both times.
#   -DTOOL=path -DARGS=a|b|c
string(REPLACE "|" ";" args "${ARGS}")
foreach(run first second)
    execute_process(COMMAND "${TOOL}" ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out_${run} ERROR_VARIABLE err)
    if(NOT rc STREQUAL "0")
        message(FATAL_ERROR "${run} run: exit code ${rc}\nstderr:\n${err}")
    endif()
endforeach()
if(out_first STREQUAL "")
    message(FATAL_ERROR "no output")
endif()
if(NOT out_first STREQUAL out_second)
    message(FATAL_ERROR "the two runs differ:\n${out_first}\n---\n${out_second}")
endif()
