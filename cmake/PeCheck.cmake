# PeCheck.cmake: checks a built Windows image (DLL or program) against its binary interface.
#
#   cmake -DOBJDUMP=<objdump> -DFILE=<image>
#         -DEXPORTS="Name:ordinal;Name:ordinal"   exactly these exports, by plain name
#         -DALLOWED_IMPORTS="a.dll;B.DLL"          DLLs it may import beside the system's
#         [-DREQUIRE_VERSION_RESOURCE=ON]          the image must carry a .rsrc section
#         -P PeCheck.cmake
#
# Reads `objdump -p` and `objdump -h` of the image and fails, naming every fault found, unless:
# - the image is PE32 for i386 (file format pei-i386, optional header magic 010b);
# - the export table holds exactly the EXPORTS, each under its ordinal and by plain name (no
#   @N, no leading underscore), and nothing exported by ordinal only (EXPORTS given empty: the
#   image exports nothing; EXPORTS not given: exports are not checked);
# - every imported DLL is in ALLOWED_IMPORTS or a Windows system library, compared without
#   regard to letter case, so no compiler runtime DLL (libgcc*, libstdc++*, libwinpthread*);
# - with REQUIRE_VERSION_RESOURCE, a .rsrc section exists.
# On success it prints the exports and imports it found.

cmake_minimum_required(VERSION 3.20)

function(pe_check_fail)
    string(REPLACE ";" "\n  - " text "${ARGN}")
    message(FATAL_ERROR "PeCheck: ${FILE}:\n  - ${text}")
endfunction()

foreach(var OBJDUMP FILE)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        pe_check_fail("${var} not given (usage: cmake -DOBJDUMP=... -DFILE=... -DEXPORTS=... -DALLOWED_IMPORTS=... -P PeCheck.cmake)")
    endif()
endforeach()
if(NOT EXISTS "${FILE}")
    pe_check_fail("no such file")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ObjdumpText.cmake)
objdump_text("${OBJDUMP}" -p "${FILE}" private)
if(private_error)
    pe_check_fail("${private_error}")
endif()
objdump_text("${OBJDUMP}" -h "${FILE}" headers)
if(headers_error)
    pe_check_fail("${headers_error}")
endif()

# ---- format -------------------------------------------------------------------------------
string(REGEX MATCHALL "file format [^\n]+" formats "${private}")
list(REMOVE_DUPLICATES formats)
if(NOT formats STREQUAL "file format pei-i386")
    string(REPLACE "file format " "" formats "${formats}")
    pe_check_fail("not a PE32 i386 image (file format: ${formats})")
endif()
if(NOT private MATCHES "\nMagic[ \t]+010b")
    pe_check_fail("not a PE32 image (optional header magic is not 010b)")
endif()

set(problems "")

# ---- exports ------------------------------------------------------------------------------
# The name table (ObjdumpText.cmake) and the address table, which lists every exported ordinal.
objdump_named_exports("${private}" found_exports)
set(found_names "")
set(named_ordinals "")
set(all_ordinals "")
foreach(entry IN LISTS found_exports)
    string(REGEX MATCH "^(.*):([0-9]+)$" _ "${entry}")
    list(APPEND found_names "${CMAKE_MATCH_1}")
    list(APPEND named_ordinals ${CMAKE_MATCH_2})
endforeach()
objdump_table("${private}" "Export Address Table -- Ordinal Base" address_part)
if(NOT address_part STREQUAL "")
    string(REGEX MATCHALL "\n\t< *[0-9]+> \\+base< *[0-9]+> [0-9a-fA-F]+" lines "${address_part}")
    foreach(line IN LISTS lines)
        if(line MATCHES "\\+base< *([0-9]+)> ([0-9a-fA-F]+)$" AND NOT CMAKE_MATCH_2 MATCHES "^0+$")
            list(APPEND all_ordinals ${CMAKE_MATCH_1})
        endif()
    endforeach()
endif()

foreach(name IN LISTS found_names)
    if(name MATCHES "@" OR name MATCHES "^_")
        list(APPEND problems "decorated export name ${name} (export stdcall functions by plain name)")
    endif()
endforeach()
foreach(ordinal IN LISTS all_ordinals)
    if(NOT ordinal IN_LIST named_ordinals)
        list(APPEND problems "ordinal ${ordinal} is exported without a name")
    endif()
endforeach()

if(DEFINED EXPORTS)
    set(expected_names "")
    foreach(entry IN LISTS EXPORTS)
        if(NOT entry MATCHES "^([^:]+):([0-9]+)$")
            pe_check_fail("EXPORTS entry '${entry}' is not Name:ordinal")
        endif()
        set(name "${CMAKE_MATCH_1}")
        set(ordinal "${CMAKE_MATCH_2}")
        list(APPEND expected_names "${name}")
        list(FIND found_names "${name}" index)
        if(index LESS 0)
            list(APPEND problems "missing export ${name} (ordinal ${ordinal})")
        else()
            list(GET named_ordinals ${index} got)
            if(NOT got EQUAL ordinal)
                list(APPEND problems "export ${name} has ordinal ${got}, expected ${ordinal}")
            endif()
        endif()
    endforeach()
    foreach(entry IN LISTS found_exports)
        string(REGEX REPLACE ":[0-9]+$" "" name "${entry}")
        string(REGEX REPLACE "^.*:" "" ordinal "${entry}")
        if(NOT name IN_LIST expected_names)
            list(APPEND problems "unexpected export ${name} (ordinal ${ordinal})")
        endif()
    endforeach()
endif()

# ---- imports ------------------------------------------------------------------------------
set(system_dlls kernel32.dll user32.dll advapi32.dll msvcrt.dll ntdll.dll gdi32.dll ole32.dll
    oleaut32.dll shell32.dll version.dll ws2_32.dll shlwapi.dll)
set(allowed "")
foreach(dll IN LISTS ALLOWED_IMPORTS)
    string(TOLOWER "${dll}" dll)
    list(APPEND allowed "${dll}")
endforeach()
string(REGEX MATCHALL "\n\tDLL Name: [^\n]+" lines "${private}")
set(found_imports "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^\n\tDLL Name: " "" dll "${line}")
    string(STRIP "${dll}" dll)
    list(APPEND found_imports "${dll}")
    string(TOLOWER "${dll}" lower)
    if(lower IN_LIST allowed OR lower IN_LIST system_dlls OR lower MATCHES "^api-ms-win-")
        continue()
    endif()
    if(lower MATCHES "^(libgcc|libstdc\\+\\+|libwinpthread)")
        list(APPEND problems "import of ${dll} is not allowed: a compiler runtime DLL (link the runtime statically)")
    else()
        list(APPEND problems "import of ${dll} is not allowed (neither a system library nor in ALLOWED_IMPORTS)")
    endif()
endforeach()

# ---- resources ----------------------------------------------------------------------------
if(REQUIRE_VERSION_RESOURCE AND NOT headers MATCHES "\n *[0-9]+ \\.rsrc[ \t]")
    list(APPEND problems "no .rsrc section (a version resource is required)")
endif()

if(problems)
    pe_check_fail(${problems})
endif()

string(REPLACE ";" " " exports_text "${found_exports}")
string(REPLACE ";" " " imports_text "${found_imports}")
message(STATUS "PeCheck: ${FILE}: PE32 i386")
message(STATUS "  exports: ${exports_text}")
message(STATUS "  imports: ${imports_text}")
