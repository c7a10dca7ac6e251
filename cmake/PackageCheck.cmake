# PackageCheck.cmake: unpacks the release package into an empty folder and checks it there.
#
#   cmake -DZIP=<zip> -DTOP=<folder in the zip> -DVERSION=<project version>
#         -DFILES=a,b               exactly the files the package must hold
#         -DBINARIES=a.dll,b.exe    those among them that carry a version resource
#         -DTEXTS=src=name,...      text files: source (from SOURCE_DIR) and name in the package
#         -DSOURCE_DIR=<sources> -DWORK=<scratch folder, emptied first>
#         -DWINE_RUN=<tools/wine-run.sh> -DWINEPREFIX=<prefix>
#         -P PackageCheck.cmake
#
# Fails, naming each fault, unless:
# - the zip holds TOP/ and in it exactly FILES, nothing else;
# - README.txt names every file and says the version; every text has CR LF line ends, and all
#   but README.txt are their source unchanged;
# - every binary's version resource gives VERSION as FileVersion and ProductVersion and its own
#   name as OriginalFilename;
# then, under Wine, run from another folder as a host run from a shortcut would be:
# - `slipctl.exe version` loads the packaged sp298.dll and shows FileVersion VERSION;
# - with a cfgstore.ini written into the package folder binding device 0 to capture.dll and
#   CAPTURE_FOLDER set, `slipctl.exe status` finds the printer ready and `slipctl.exe print
#   --text` of the sample slip hands the printer exactly its bytes.

cmake_minimum_required(VERSION 3.20)

foreach(var ZIP TOP VERSION FILES BINARIES TEXTS SOURCE_DIR WORK WINE_RUN WINEPREFIX)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "PackageCheck: ${var} not given (usage at the top of PackageCheck.cmake)")
    endif()
endforeach()

foreach(var FILES BINARIES TEXTS)
    string(REPLACE "," ";" ${var} "${${var}}")
endforeach()

set(problems "")
function(package_fault text)
    set(problems ${problems} "${text}" PARENT_SCOPE)
endfunction()
macro(package_stop_on_faults)
    if(problems)
        string(REPLACE ";" "\n  - " text "${problems}")
        message(FATAL_ERROR "PackageCheck: ${ZIP}:\n  - ${text}")
    endif()
endmacro()

if(NOT EXISTS "${ZIP}")
    message(FATAL_ERROR "PackageCheck: ${ZIP}: no such file (the build makes it: tools/package.sh)")
endif()

# ---- contents -----------------------------------------------------------------------------
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/unpacked" "${WORK}/capture")
file(ARCHIVE_EXTRACT INPUT "${ZIP}" DESTINATION "${WORK}/unpacked")
set(package "${WORK}/unpacked/${TOP}")

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${WORK}/unpacked" "${WORK}/unpacked/*")
set(expected "")
foreach(name IN LISTS FILES)
    list(APPEND expected "${TOP}/${name}")
    if(NOT EXISTS "${package}/${name}")
        package_fault("missing: ${name}")
    endif()
endforeach()
foreach(name IN LISTS found)
    if(NOT name IN_LIST expected)
        package_fault("not in the package's list: ${name}")
    endif()
endforeach()
package_stop_on_faults()

# ---- texts --------------------------------------------------------------------------------
# Compared as bytes, "xx " each: file(READ) of text would drop the CRs.
function(read_bytes path out)
    file(READ "${path}" hex HEX)
    string(REGEX REPLACE "(..)" "\\1 " spaced "${hex}")
    set(${out} "${spaced}" PARENT_SCOPE)
endfunction()
foreach(entry IN LISTS TEXTS)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 source)
    list(GET pair 1 name)
    read_bytes("${package}/${name}" packed)
    string(REPLACE "0d 0a " "0a " packed_lf "${packed}")
    string(REPLACE "0d 0a " "" without_crlf "${packed}")
    string(FIND "${without_crlf}" "0a " bare_lf)
    if(bare_lf GREATER_EQUAL 0 OR NOT packed MATCHES "0d 0a $")
        package_fault("${name}: not every line ends with CR LF")
    endif()
    if(NOT name STREQUAL "README.txt")
        read_bytes("${SOURCE_DIR}/${source}" original)
        string(REPLACE "0d 0a " "0a " original_lf "${original}")
        if(NOT packed_lf STREQUAL original_lf)
            package_fault("${name}: differs from ${source} beyond its line ends")
        endif()
    endif()
endforeach()

file(READ "${package}/README.txt" readme)
foreach(name IN LISTS FILES)
    string(FIND "${readme}" "\n${name} " at)
    if(at LESS 0)
        package_fault("README.txt: no line of its file list names ${name}")
    endif()
endforeach()
string(FIND "${readme}" "driver ${VERSION} for" at)
if(at LESS 0)
    package_fault("README.txt: its title does not say version ${VERSION}")
endif()

# ---- version resources --------------------------------------------------------------------
# The string table of a version resource holds each key and its value as UTF-16 strings, the
# value the next string after its key.  Strings with square brackets or semicolons (none of
# the resource's) are left out: they would break CMake's list splitting.
foreach(name IN LISTS BINARIES)
    file(STRINGS "${package}/${name}" strings ENCODING UTF-16LE LENGTH_MINIMUM 1 REGEX "^[^][;]+$")
    foreach(key_value "FileVersion=${VERSION}" "ProductVersion=${VERSION}" "OriginalFilename=${name}")
        string(REPLACE "=" ";" pair "${key_value}")
        list(GET pair 0 key)
        list(GET pair 1 want)
        list(FIND strings "${key}" at)
        set(got "(no ${key})")
        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 1")
            list(LENGTH strings count)
            if(at LESS count)
                list(GET strings ${at} got)
            endif()
        endif()
        if(NOT got STREQUAL want)
            package_fault("${name}: version resource ${key} is '${got}', expected '${want}'")
        endif()
    endforeach()
endforeach()
package_stop_on_faults()

# ---- a run from the unpacked folder -------------------------------------------------------
# A Linux path as Wine's drive Z: sees it.
function(windows_path path out)
    string(REPLACE "/" "\\" path "${path}")
    set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# Runs slipctl.exe of the package with ARGS from WORK, not from the package folder, so that
# nothing is found through the current directory; RESULT_EXIT and RESULT_OUT are set.
function(run_slipctl)
    execute_process(COMMAND "${WINE_RUN}" "${WINEPREFIX}" "${package}/slipctl.exe" ${ARGN}
        WORKING_DIRECTORY "${WORK}"
        RESULT_VARIABLE exit OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
    string(REPLACE ";" " " shown "${ARGN}")
    message(STATUS "slipctl ${shown}: exit ${exit}\n${out}${err}")
    set(RESULT_EXIT "${exit}" PARENT_SCOPE)
    set(RESULT_OUT "${out}" PARENT_SCOPE)
endfunction()

# Only the package folder's own files and settings: nothing from the environment of the run.
foreach(variable CFGSTORE_FILE FAULTLIB32_INI FAULTLIB32_LOG MODREG_LOG)
    unset(ENV{${variable}})
endforeach()
windows_path("${WORK}/capture" capture_folder)
set(ENV{CAPTURE_FOLDER} "${capture_folder}")

run_slipctl(version)
windows_path("${package}/sp298.dll" driver_path)
string(REPLACE "." "\\." version_pattern "${VERSION}")
if(NOT RESULT_EXIT EQUAL 0)
    package_fault("slipctl version: exit ${RESULT_EXIT}, expected 0")
endif()
string(FIND "${RESULT_OUT}" "${driver_path}" at)
if(at LESS 0)
    package_fault("slipctl version: does not name the packaged driver ${driver_path}")
endif()
if(NOT RESULT_OUT MATCHES "\n  FileVersion: ${version_pattern}\r?\n")
    package_fault("slipctl version: does not show FileVersion ${VERSION}")
endif()

# Device 0 on port 0 of the capture port driver.
file(WRITE "${package}/cfgstore.ini" "[sp298.dll 0]\nport = capture.dll 0\n")

run_slipctl(status)
if(NOT RESULT_EXIT EQUAL 0 OR NOT RESULT_OUT MATCHES "^ready, nothing pending")
    package_fault("slipctl status: exit ${RESULT_EXIT}, expected 0 and a ready printer")
endif()

# The sample slip: header, "AB", double width "C", feed 2 lines, end of form, in the text
# notation; what the SP-298 receives for it.
file(WRITE "${WORK}/slip.txt" "{ESC}1AB\\r\\n{ESC}5C\\r\\n{ESC}P2{ESC}\\x00{ESC}9")
set(slip_bytes "1b210141420d0a1b2121430d0a1b64021b46000c1b71")
windows_path("${WORK}/slip.txt" slip_path)
file(REMOVE "${WORK}/capture/capture-port0.bin")
run_slipctl(print --text "${slip_path}")
if(NOT RESULT_EXIT EQUAL 0)
    package_fault("slipctl print --text: exit ${RESULT_EXIT}, expected 0")
endif()
set(captured "(no capture file)")
if(EXISTS "${WORK}/capture/capture-port0.bin")
    file(READ "${WORK}/capture/capture-port0.bin" captured HEX)
endif()
if(NOT captured STREQUAL slip_bytes)
    package_fault("slipctl print --text: the printer received ${captured}, expected ${slip_bytes}")
endif()

package_stop_on_faults()
string(REPLACE ";" " " files_text "${FILES}")
message(STATUS "PackageCheck: ${ZIP}: ${files_text}")
