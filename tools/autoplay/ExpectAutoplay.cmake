# Runs plumvale-autoplay for two levels on a fresh data folder with pictures, and checks it won what
# it played. Until the completion screen has a next-level button the run stops after the first win
# and says so; either way every level played must be won and the three pictures must be PNGs.
#   cmake -DTOOL=plumvale-autoplay -DWORK=scratch-folder -P ExpectAutoplay.cmake

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
execute_process(COMMAND "${TOOL}" --data-dir "${WORK}/data" --screenshots "${WORK}/shots" --levels 2 --seed 7
                RESULT_VARIABLE rc OUTPUT_VARIABLE out)
string(STRIP "${out}" out)
message(STATUS "${out}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "plumvale-autoplay exited with ${rc}")
endif()
if(out MATCHES "^plumvale-autoplay: 2 won, 0 lost, [1-9][0-9]* taps")
elseif(out MATCHES "^plumvale-autoplay: 1 won, 0 lost, [1-9][0-9]* taps.*no NextLevel button")
else()
    message(FATAL_ERROR "the summary is not two wins, nor one win and no next-level button")
endif()
foreach(picture start mid end)
    set(file "${WORK}/shots/${picture}.png")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "no picture ${file}")
    endif()
    file(READ "${file}" signature LIMIT 8 HEX)
    if(NOT signature STREQUAL "89504e470d0a1a0a")
        message(FATAL_ERROR "${file} is not a PNG picture")
    endif()
endforeach()
