if(PV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(PV_FUZZ)
    # clang 14 cannot emit the `function` check's prologue data in coroutine frames once coverage
    # instrumentation is on ("Cannot represent a difference across sections"); the rest of UBSan stays.
    # Undefined behaviour ends the run like a crash, so the fuzzer keeps the input that caused it.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
