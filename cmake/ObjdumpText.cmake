# ObjdumpText.cmake: the text of objdump about a Windows image and the named exports in it,
# for the image checks run with cmake -P (PeCheck.cmake, WindowsImportsCheck.cmake), which
# include it.

# objdump_text(OBJDUMP OPTION FILE OUT): OUT is the text of `OBJDUMP OPTION FILE`, square
# brackets and semicolons made harmless (they would take part in CMake's list splitting; the
# text never needs them); OUT_error is "" or what went wrong (OUT then "").
function(objdump_text objdump option file out)
    execute_process(COMMAND "${objdump}" ${option} "${file}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        set(${out} "" PARENT_SCOPE)
        set(${out}_error "${objdump} ${option} failed (${rc}): ${err}" PARENT_SCOPE)
        return()
    endif()
    string(REPLACE "[" "<" text "${text}")
    string(REPLACE "]" ">" text "${text}")
    string(REPLACE ";" "," text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
    set(${out}_error "" PARENT_SCOPE)
endfunction()

# objdump_table(TEXT HEADING OUT): the part of an objdump text from HEADING to the next blank
# line ("" when HEADING is not there).
function(objdump_table text heading out)
    set(part "")
    string(FIND "${text}" "${heading}" at)
    if(at GREATER_EQUAL 0)
        string(SUBSTRING "${text}" ${at} -1 part)
        string(FIND "${part}" "\n\n" end)
        if(end GREATER_EQUAL 0)
            string(SUBSTRING "${part}" 0 ${end} part)
        endif()
    endif()
    set(${out} "${part}" PARENT_SCOPE)
endfunction()

# objdump_named_exports(PRIVATE OUT): the exports of the name table of an `objdump -p` text, as
# "Name:ordinal".  The table lists each name under its ordinal less the ordinal base
# ("<   3> Name"); newer objdump versions add "+base<   4> hint" before the name.
function(objdump_named_exports private out)
    set(exports "")
    string(REGEX MATCH "\nOrdinal Base[ \t]+([0-9]+)" _ "${private}")
    set(base "${CMAKE_MATCH_1}")
    if(base STREQUAL "")
        set(base 0)
    endif()
    objdump_table("${private}" "<Ordinal/Name Pointer> Table" names_part)
    if(NOT names_part STREQUAL "")
        string(REGEX MATCHALL "\n\t< *[0-9]+> [^\n]+" lines "${names_part}")
        foreach(line IN LISTS lines)
            if(line MATCHES "^\n\t< *([0-9]+)> \\+base< *([0-9]+)> [0-9a-fA-F]+ (.+)$")
                set(ordinal ${CMAKE_MATCH_2})
                set(name "${CMAKE_MATCH_3}")
            elseif(line MATCHES "^\n\t< *([0-9]+)> (.+)$")
                math(EXPR ordinal "${CMAKE_MATCH_1} + ${base}")
                set(name "${CMAKE_MATCH_2}")
            endif()
            string(STRIP "${name}" name)
            list(APPEND exports "${name}:${ordinal}")
        endforeach()
    endif()
    set(${out} "${exports}" PARENT_SCOPE)
endfunction()
