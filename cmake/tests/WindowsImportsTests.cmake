# Tests of cmake/WindowsImportsCheck.cmake, included by cmake/Sp298Shipped.cmake in the tests
# tree beside the check's run on the shipped binaries (shipped.windows_imports): what the check
# must reject, each with the message that names the binary and the fault.  No Wine needed.
# `files` holds the names of the shipped binaries (from the including function).
#   windows_imports_newer_probe    a DLL importing GetTickCount64 and CancelIoEx, header 4.0,
#                                  without dynamic base and NX compatibility
#   windows_imports_runtime_probe  a program with the compiler runtime as DLLs, no manifest

set(_check ${CMAKE_SOURCE_DIR}/cmake/WindowsImportsCheck.cmake)
set(_list ${CMAKE_SOURCE_DIR}/cmake/WindowsImports.txt)
set(_here ${CMAKE_CURRENT_LIST_DIR})
set(_out ${CMAKE_BINARY_DIR}/windows-imports-tests)
set(_probes ${_out}/probes)

add_library(windows_imports_newer_probe SHARED ${_here}/NewerImportsProbe.c)
target_compile_definitions(windows_imports_newer_probe PRIVATE ${SP298_WIN32_DEFINES})
target_link_options(windows_imports_newer_probe PRIVATE ${SP298_STATIC_RUNTIME}
    -Wl,--disable-dynamicbase -Wl,--disable-nxcompat)
target_link_libraries(windows_imports_newer_probe PRIVATE sp298_warnings)

# Deliberately without SP298_STATIC_RUNTIME.
add_executable(windows_imports_runtime_probe ${_here}/RuntimeDllProbe.cpp)
target_link_libraries(windows_imports_runtime_probe PRIVATE sp298_warnings)

foreach(probe windows_imports_newer_probe windows_imports_runtime_probe)
    set_target_properties(${probe} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${_probes} LIBRARY_OUTPUT_DIRECTORY ${_probes} PREFIX "")
endforeach()

# windows_imports_test(NAME FOLDER FILES LIST EXPECTED) runs the check on FILES of FOLDER
# against LIST and passes when its output matches EXPECTED.
function(windows_imports_test name folder files list expected)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFOLDER=${folder} "-DFILES=${files}"
                -DALLOW_LIST=${list} -P ${_check})
    set_tests_properties(${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}")
endfunction()

windows_imports_test(windows_imports.rejects_newer_functions ${_probes} windows_imports_newer_probe.dll ${_list}
    "newer_probe\\.dll: subsystem version 4\\.0, expected 5\\.01.*newer_probe\\.dll: operating system version 4\\.0, expected 5\\.01.*newer_probe\\.dll: kernel32\\.dll!CancelIoEx needs Windows 6\\.0, newer than Windows XP SP3.*newer_probe\\.dll: kernel32\\.dll!GetTickCount64 needs Windows 6\\.0, newer than Windows XP SP3 \\(5\\.1sp3\\) \\(https://learn\\.microsoft\\.com/[^)]*gettickcount64\\).*newer_probe\\.dll: DllCharacteristics 0x0+ lack DYNAMIC_BASE \\(link with -Wl,--dynamicbase\\).*newer_probe\\.dll: DllCharacteristics 0x0+ lack NX_COMPAT")
windows_imports_test(windows_imports.rejects_runtime_dlls ${_probes} windows_imports_runtime_probe.exe ${_list}
    "runtime_probe\\.exe: libgcc_s_[a-z0-9_-]+\\.dll![^:]+: libgcc_s_[a-z0-9_-]+\\.dll is a compiler runtime DLL.*runtime_probe\\.exe: libstdc\\+\\+-6\\.dll![^:]+: libstdc\\+\\+-6\\.dll is a compiler runtime DLL.*runtime_probe\\.exe: no application manifest")

# The shipped binaries against the list without one function that several of them import.
file(READ ${_list} _full_list)
string(REGEX REPLACE "\nkernel32\\.dll +SetEvent [^\n]*" "" _short_list "${_full_list}")
set(_without_set_event ${_out}/WindowsImports-without-SetEvent.txt)
file(WRITE ${_without_set_event} "${_short_list}")
windows_imports_test(windows_imports.rejects_unlisted_functions ${SP298_SHIPPED_DIR} "${files}"
    ${_without_set_event}
    "SERIAL\\.DLL: kernel32\\.dll!SetEvent is not in the allow-list.*goes into .*WindowsImports-without-SetEvent\\.txt with the Windows version")

# A list with one fault a line: each is named by its line number.
set(_malformed ${_out}/WindowsImports-malformed.txt)
file(WRITE ${_malformed}
    "# a comment, then faults\n"
    "kernel32.dll CloseHandle 5.0\n"
    "KERNEL32.DLL CloseHandle 5.0 https://learn.microsoft.com/\n"
    "kernel32.dll CloseHandle XP https://learn.microsoft.com/\n"
    "kernel32.dll CloseHandle 5.0 -\n"
    "kernel32.dll SetEvent 5.1 https://learn.microsoft.com/\n"
    "kernel32.dll SetEvent 5.1 https://learn.microsoft.com/\n")
windows_imports_test(windows_imports.rejects_malformed_list ${SP298_SHIPPED_DIR} sp298.dll ${_malformed}
    "malformed\\.txt:2: 'kernel32\\.dll CloseHandle 5\\.0' is not DLL FUNCTION SINCE SOURCE.*malformed\\.txt:3: DLL 'KERNEL32\\.DLL' is not a lower-case DLL name.*malformed\\.txt:4: CloseHandle: version 'XP' is not MAJOR\\.MINOR\\[spN\\].*malformed\\.txt:5: CloseHandle: source '-' with no \"source\" line above.*malformed\\.txt:7: kernel32\\.dll SetEvent is listed twice")
