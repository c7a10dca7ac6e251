# VectorCodeCheck.cmake: checks that the code of the shipped binaries runs on a processor
# without SSE2 (the 32-bit DLL is built for one): vector registers are used only inside the
# formatter's vector text scans (TextScan.cpp), which run after the processor has said it has
# the instructions.
#
#   cmake -DOBJDUMP=<objdump> -DFOLDER=<folder of static libraries> -P VectorCodeCheck.cmake
#
# Every static library of FOLDER (lib*.a, import libraries left out) is disassembled; a
# function that names an MMX, SSE or AVX register and is not a ScanSse2 or ScanAvx2 is named
# in the failure, with its library.

cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED OBJDUMP OR NOT DEFINED FOLDER)
    message(FATAL_ERROR "VectorCodeCheck: usage: cmake -DOBJDUMP=... -DFOLDER=... -P VectorCodeCheck.cmake")
endif()
file(GLOB libraries "${FOLDER}/lib*.a")
list(FILTER libraries EXCLUDE REGEX "(\\.dll\\.a|_imp\\.a)$")
if(NOT libraries)
    message(FATAL_ERROR "VectorCodeCheck: ${FOLDER} holds no static library")
endif()

set(problems "")
# One scratch file per folder checked: the checks may run at the same time.
string(MD5 folder_hash "${FOLDER}")
set(scratch "${CMAKE_CURRENT_BINARY_DIR}/vector-code-check-${folder_hash}.txt")
foreach(library IN LISTS libraries)
    # Mangled names hold no square brackets or semicolons, which CMake lists would take apart.
    execute_process(COMMAND "${OBJDUMP}" -d --no-show-raw-insn "${library}"
        OUTPUT_FILE "${scratch}" RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "VectorCodeCheck: ${OBJDUMP} -d ${library} failed (${rc}): ${err}")
    endif()
    file(STRINGS "${scratch}" lines REGEX "^[0-9a-f]+ <[^>]+>:$|%[xy]?mm[0-9]")
    set(function "")
    set(reported "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[0-9a-f]+ <([^>]+)>:$")
            set(function "${CMAKE_MATCH_1}")
        elseif(NOT function MATCHES "Scan(Sse2|Avx2)I" AND NOT function IN_LIST reported)
            list(APPEND reported "${function}")
            get_filename_component(name "${library}" NAME)
            list(APPEND problems "vector code outside the text scans: ${function} in ${name}")
        endif()
    endforeach()
endforeach()
file(REMOVE "${scratch}")

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "VectorCodeCheck: ${FOLDER}:\n  ${text}")
endif()
list(LENGTH libraries count)
message(STATUS "VectorCodeCheck: ${count} libraries, vector code only in the text scans")
