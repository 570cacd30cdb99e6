# Project-wide warning level; CI turns warnings into errors through PV_WERROR.
add_library(pv_warnings INTERFACE)
target_compile_options(pv_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
    -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough
    $<$<BOOL:${PV_WERROR}>:-Werror>)
