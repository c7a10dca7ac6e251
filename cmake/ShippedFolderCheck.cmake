# ShippedFolderCheck.cmake: checks that the folder of the shipped binaries holds exactly them.
#
#   cmake -DFOLDER=<folder> -DFILES="a.dll;B.DLL;c.exe" -P ShippedFolderCheck.cmake
#
# Fails, naming each fault, when a file of FILES is missing, or when the folder or a folder
# below it holds any other DLL or program (.dll or .exe, in any letter case): a test program or
# library that landed among the shipped binaries.  Other files, such as a parameter file or a
# log beside a host run from there, are left alone.

cmake_minimum_required(VERSION 3.20)

if(NOT DEFINED FOLDER OR NOT DEFINED FILES)
    message(FATAL_ERROR "ShippedFolderCheck: usage: cmake -DFOLDER=... -DFILES=... -P ShippedFolderCheck.cmake")
endif()
if(NOT IS_DIRECTORY "${FOLDER}")
    message(FATAL_ERROR "ShippedFolderCheck: ${FOLDER}: no such folder")
endif()

set(problems "")
foreach(name IN LISTS FILES)
    if(NOT EXISTS "${FOLDER}/${name}")
        list(APPEND problems "missing: ${name}")
    endif()
endforeach()

file(GLOB_RECURSE found RELATIVE "${FOLDER}" "${FOLDER}/*")
foreach(name IN LISTS found)
    string(TOLOWER "${name}" lower)
    if(lower MATCHES "\\.(dll|exe)$" AND NOT name IN_LIST FILES)
        list(APPEND problems "not shipped: ${name}")
    endif()
endforeach()

if(problems)
    string(REPLACE ";" "\n  - " text "${problems}")
    message(FATAL_ERROR "ShippedFolderCheck: ${FOLDER}:\n  - ${text}")
endif()
string(REPLACE ";" " " files_text "${FILES}")
message(STATUS "ShippedFolderCheck: ${FOLDER}: ${files_text}")
