# The browser build (the `web` preset, Emscripten): the game alone as one page, against SDL2, its
# companions and SQLite built for the web by scripts/web-deps (PV_WEB_DEPS, the prefix holding their
# include/ and lib/). Tools, tests and benchmarks are desktop programs and stay out.
#
#     scripts/web                          # builds the libraries and the page, then serves it
#     cmake --preset web -DPV_WEB_DEPS="$(scripts/web-deps --print-prefix)" \
#           -DPV_WEB_RESOURCES=build/release/resources && cmake --build --preset web

set(PV_WEB_DEPS "" CACHE PATH "Prefix of the libraries built for the web (scripts/web-deps --print-prefix)")
set(PV_WEB_RESOURCES "${CMAKE_SOURCE_DIR}/build/release/resources" CACHE PATH
    "The generated pictures and sounds (a desktop build's resources/, made by plumvale-assets)")
if(NOT PV_WEB_DEPS OR NOT IS_DIRECTORY "${PV_WEB_DEPS}/lib")
    message(FATAL_ERROR "PV_WEB_DEPS must name the prefix scripts/web-deps built (scripts/web-deps --print-prefix); "
                        "got '${PV_WEB_DEPS}'")
endif()
set(PV_TESTS OFF CACHE BOOL "" FORCE)
set(PV_BENCH OFF CACHE BOOL "" FORCE)

# Every object shares the page's memory with the loader's worker thread; C++ exceptions are caught
# where outside data is read, so they stay on, as WebAssembly's own exceptions (smaller and quicker
# than exceptions emulated through JavaScript). Optimised for size: the page is a download.
add_compile_options(-pthread -fwasm-exceptions)
add_link_options(-pthread -fwasm-exceptions)
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")

add_library(Threads::Threads INTERFACE IMPORTED)

# fmt (header-only here) and nlohmann/json from the build machine, seen through a folder of their own
# so that no other host header reaches the browser build.
set(pv_host_include ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${pv_host_include})
foreach(header fmt/format.h nlohmann/json.hpp)
    string(REGEX REPLACE "/.*" "" dir ${header})
    find_path(pv_${dir}_root ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT pv_${dir}_root)
        message(FATAL_ERROR "${header} is missing on this machine (scripts/bootstrap installs it)")
    endif()
    file(CREATE_LINK ${pv_${dir}_root}/${dir} ${pv_host_include}/${dir} SYMBOLIC)
endforeach()
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${pv_host_include})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${pv_host_include})

# One imported target per library of the prefix; the first of the names that exists is taken.
function(pv_web_library target)
    cmake_parse_arguments(L "" "" "NAMES;DEPS" ${ARGN})
    set(found)
    foreach(name IN LISTS L_NAMES)
        if(EXISTS "${PV_WEB_DEPS}/lib/lib${name}.a")
            set(found "${PV_WEB_DEPS}/lib/lib${name}.a")
            break()
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "${PV_WEB_DEPS}/lib has none of: ${L_NAMES} (run scripts/web-deps)")
    endif()
    add_library(${target} STATIC IMPORTED)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${found}"
        INTERFACE_INCLUDE_DIRECTORIES "${PV_WEB_DEPS}/include;${PV_WEB_DEPS}/include/SDL2"
        INTERFACE_LINK_LIBRARIES "${L_DEPS}")
endfunction()
pv_web_library(pv_web_z NAMES z)
pv_web_library(pv_web_png NAMES png16 png DEPS pv_web_z)
pv_web_library(JPEG::JPEG NAMES jpeg)
pv_web_library(pv_web_freetype NAMES freetype DEPS pv_web_png pv_web_z)
pv_web_library(SDL2::SDL2 NAMES SDL2)
pv_web_library(SDL2_image::SDL2_image NAMES SDL2_image DEPS SDL2::SDL2 pv_web_png JPEG::JPEG pv_web_z)
pv_web_library(SDL2_ttf::SDL2_ttf NAMES SDL2_ttf DEPS SDL2::SDL2 pv_web_freetype)
pv_web_library(SDL2_mixer::SDL2_mixer NAMES SDL2_mixer DEPS SDL2::SDL2)
pv_web_library(SQLite::SQLite3 NAMES sqlite3)

# The page: web/shell.html around the game, web/plumvale.js before it, and the data it preloads:
# the source content, the generated pictures and sounds, and the two fonts. Everything lands in
# build/web/page/ (index.html is the page; serve that folder).
function(pv_web_page)
    pv_library(pv_web DIRS src/backends/web DEPS pv_engine SDL2::SDL2)
    set(page ${CMAKE_BINARY_DIR}/page)
    set(stage ${CMAKE_BINARY_DIR}/page-data)
    file(GLOB_RECURSE content CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
    add_custom_command(OUTPUT ${stage}/.stamp
        COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/assets -DGENERATED=${PV_WEB_RESOURCES}
                -DOUT=${stage} -P ${CMAKE_SOURCE_DIR}/cmake/WebData.cmake
        DEPENDS ${content} ${CMAKE_SOURCE_DIR}/cmake/WebData.cmake ${PV_WEB_RESOURCES}/.plumvale-assets.stamp
        COMMENT "Gathering the page's data: levels, tables, pictures, sounds and fonts"
        VERBATIM)
    add_custom_target(web_data DEPENDS ${stage}/.stamp)

    add_executable(plumvale ${CMAKE_SOURCE_DIR}/src/app/WebMain.cpp)
    add_dependencies(plumvale web_data)
    target_link_libraries(plumvale PRIVATE pv_app pv_web pv_warnings)
    set_target_properties(plumvale PROPERTIES SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${page})
    set(shell ${CMAKE_SOURCE_DIR}/web/shell.html)
    set(prejs ${CMAKE_SOURCE_DIR}/web/plumvale.js)
    set_property(TARGET plumvale APPEND PROPERTY LINK_DEPENDS ${shell} ${prejs} ${stage}/.stamp)
    target_link_options(plumvale PRIVATE
        --shell-file ${shell} --pre-js ${prejs}
        "SHELL:--preload-file ${stage}/assets@/assets"
        -lidbfs.js
        -sPTHREAD_POOL_SIZE=6
        # A fixed heap: grown shared memory leaves the JavaScript side's views of it stale (WebGL
        # then refuses vertex uploads from above the old end).
        -sINITIAL_MEMORY=268435456
        -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
        -sENVIRONMENT=web,worker
        -sEXPORTED_FUNCTIONS=_main,_plumvale_dump,_htons,_ntohs
        -sEXPORTED_RUNTIME_METHODS=UTF8ToString
        # SDL's audio calls these from inline JavaScript, where the linker cannot see them (a file:
        # their names begin with $, which no shell would pass on whole).
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-functions.json
        -sMINIFY_HTML=0)
    # The page is served as the folder's index.
    add_custom_command(TARGET plumvale POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy ${page}/plumvale.html ${page}/index.html VERBATIM)
endfunction()
