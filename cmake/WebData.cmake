# Gathers the data the page preloads into OUT/assets: only what the game loads.
#   SOURCE     the source content (levels, tables, the demo's lists, the services file)
#   GENERATED  the generated pictures and sounds (a desktop build's resources/)
#   OUT        the staging folder; OUT/.stamp is written last, after a complete run
# The levels are written without their layout whitespace, the pictures quantised where pngquant is
# installed, the sounds made Ogg Vorbis where oggenc is, the two fonts cut to the characters the
# game's texts use where pyftsubset is (the whole files otherwise): the page's download stays within
# its budget.
# Run: cmake -DSOURCE=... -DGENERATED=... -DOUT=... -P cmake/WebData.cmake

foreach(var SOURCE GENERATED OUT)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "WebData.cmake needs -D${var}=...")
    endif()
endforeach()
if(NOT EXISTS "${GENERATED}/Textures" OR NOT EXISTS "${GENERATED}/Sounds")
    message(FATAL_ERROR "${GENERATED} holds no generated pictures and sounds; build the desktop's "
                        "`assets` target first (scripts/web does)")
endif()

set(assets "${OUT}/assets")
file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${assets}/Fonts" "${assets}/Sounds")

# The source content, levels minified on the way.
file(GLOB source_dirs LIST_DIRECTORIES true "${SOURCE}/*")
foreach(dir IN LISTS source_dirs)
    get_filename_component(name "${dir}" NAME)
    if(name STREQUAL "Levels")
        continue()
    endif()
    file(COPY "${dir}" DESTINATION "${assets}")
endforeach()
file(MAKE_DIRECTORY "${assets}/Levels")
file(GLOB_RECURSE levels RELATIVE "${SOURCE}/Levels" "${SOURCE}/Levels/*")
foreach(level IN LISTS levels)
    file(READ "${SOURCE}/Levels/${level}" text)
    if(level MATCHES "\\.json$")
        # Whitespace outside strings goes; level files hold no string with a space or line break.
        string(REGEX REPLACE "[ \t\r\n]+" "" text "${text}")
    endif()
    file(WRITE "${assets}/Levels/${level}" "${text}")
endforeach()

# Pictures with their colours quantised to a palette where pngquant is here (half the bytes, no
# difference to see on a phone's screen), else as they are; sounds as Ogg Vorbis where oggenc is.
file(COPY "${GENERATED}/Textures" DESTINATION "${assets}")
find_program(pngquant pngquant)
if(pngquant)
    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    file(GLOB_RECURSE pictures "${assets}/Textures/*.png")
    list(LENGTH pictures count)
    math(EXPR per_core "(${count} + ${cores} - 1) / ${cores}")
    # A picture pngquant cannot make good enough, or smaller, keeps its original bytes.
    set(jobs)
    set(batch)
    foreach(picture IN LISTS pictures)
        list(APPEND batch "${picture}")
        list(LENGTH batch size)
        if(size EQUAL per_core)
            list(APPEND jobs COMMAND ${pngquant} --force --ext .png --quality 70-95 --speed 6 --skip-if-larger ${batch})
            set(batch)
        endif()
    endforeach()
    if(batch)
        list(APPEND jobs COMMAND ${pngquant} --force --ext .png --quality 70-95 --speed 6 --skip-if-larger ${batch})
    endif()
    if(jobs)
        execute_process(${jobs} RESULTS_VARIABLE ignored)
    endif()
endif()
find_program(oggenc oggenc)
file(GLOB sounds "${GENERATED}/Sounds/*.wav")
foreach(sound IN LISTS sounds)
    get_filename_component(stem "${sound}" NAME_WE)
    set(done FALSE)
    if(oggenc)
        execute_process(COMMAND ${oggenc} --quiet -q 3 -o "${assets}/Sounds/${stem}.ogg" "${sound}"
                        RESULT_VARIABLE rc)
        if(rc EQUAL 0)
            set(done TRUE)
        endif()
    endif()
    if(NOT done)
        file(COPY "${sound}" DESTINATION "${assets}/Sounds")
    endif()
endforeach()

# Fonts: the Latin face and the Chinese one (wqy-microhei.ttf when cut, wqy-microhei.ttc when whole).
set(latin /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(chinese /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
foreach(font ${latin} ${chinese})
    if(NOT EXISTS "${font}")
        message(FATAL_ERROR "${font} is missing (scripts/bootstrap installs fonts-dejavu-core and fonts-wqy-microhei)")
    endif()
endforeach()
find_program(pyftsubset pyftsubset)
if(pyftsubset)
    # Every character of the game's own texts, plus printable ASCII, Latin-1, general punctuation and
    # the CJK and full-width punctuation, so numbers and symbols built at run time show too.
    file(GLOB_RECURSE texts "${SOURCE}/*.txt" "${SOURCE}/*.json")
    set(all "")
    foreach(file IN LISTS texts)
        file(READ "${file}" text)
        string(APPEND all "${text}")
    endforeach()
    file(WRITE "${OUT}/texts.txt" "${all}")
    set(ranges "U+0020-007E,U+00A0-00FF,U+2000-206F,U+20AC,U+2190-21FF,U+2605-2606,U+3000-303F,U+FF00-FFEF")
    execute_process(COMMAND ${pyftsubset} ${latin} "--text-file=${OUT}/texts.txt" "--unicodes=${ranges}"
                            "--output-file=${assets}/Fonts/DejaVuSans.ttf" --layout-features=* --no-hinting
                            --drop-tables+=FFTM
                    RESULT_VARIABLE latin_rc)
    execute_process(COMMAND ${pyftsubset} ${chinese} --font-number=0 "--text-file=${OUT}/texts.txt"
                            "--unicodes=${ranges}" "--output-file=${assets}/Fonts/wqy-microhei.ttf"
                            --layout-features=* --no-hinting --drop-tables+=FFTM
                    RESULT_VARIABLE chinese_rc)
    file(REMOVE "${OUT}/texts.txt")
endif()
if(NOT pyftsubset OR NOT latin_rc EQUAL 0)
    file(COPY ${latin} DESTINATION "${assets}/Fonts")
endif()
if(NOT pyftsubset OR NOT chinese_rc EQUAL 0)
    file(REMOVE "${assets}/Fonts/wqy-microhei.ttf")
    file(COPY ${chinese} DESTINATION "${assets}/Fonts")
endif()

file(WRITE "${OUT}/.stamp" "")
