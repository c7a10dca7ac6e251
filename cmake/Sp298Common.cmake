# Settings and helpers shared by the native and the Windows tree.

set(SP298_WIN32 OFF)
if(CMAKE_CROSSCOMPILING AND WIN32)
    set(SP298_WIN32 ON)
endif()
set(SP298_SHIPPED_TREE OFF)

# Warnings: on and clean.
add_library(sp298_warnings INTERFACE)
target_compile_options(sp298_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>)

if(SP298_WIN32)
    # Every Windows binary carries its compiler runtime inside: no libgcc or libstdc++ DLL
    # beside it.
    # Release binaries carry no symbol table.
    set(SP298_STATIC_RUNTIME -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

    # Two Windows trees share one folder, SP298_WIN32_DIR (cmake/Sp298Win32Tree.cmake says why
    # there are two); SP298_WIN32_PART names the part this tree builds:
    #   shipped  the binaries that ship (cmake/Sp298Shipped.cmake), into bin/
    #   tests    everything else, into tests/, beside copies of the shipped binaries, as a host
    #            finds its libraries in its own folder; the Wine prefix in wineprefix/
    set(SP298_WIN32_PART "" CACHE STRING "Part of the Windows side this tree builds: shipped or tests")
    set_property(CACHE SP298_WIN32_PART PROPERTY STRINGS shipped tests)
    if(NOT SP298_WIN32_PART MATCHES "^(shipped|tests)$")
        message(FATAL_ERROR "SP298_WIN32_PART is '${SP298_WIN32_PART}': give shipped or tests "
                            "(the top-level tree configures both, see cmake/Sp298Win32Tree.cmake)")
    endif()
    set(SP298_WIN32_DIR ${CMAKE_BINARY_DIR} CACHE PATH "Folder shared by the Windows trees")
    set(SP298_SHIPPED_DIR ${SP298_WIN32_DIR}/bin)
    set(SP298_TESTS_DIR ${SP298_WIN32_DIR}/tests)
    if(SP298_WIN32_PART STREQUAL "shipped")
        set(SP298_SHIPPED_TREE ON)
        # The shipped binaries run on Windows XP SP3 (POSReady 2009) and later.  Every source of
        # this tree is compiled for XP, so that the headers do not even declare what XP lacks
        # (MinGW-w64 would assume Windows 10), and every image says so in its header: subsystem
        # and operating system version 5.01.  cmake/WindowsImportsCheck.cmake checks both.
        set(SP298_WINDOWS_VERSION_DEFINES _WIN32_WINNT=0x0501 WINVER=0x0501)
        add_compile_definitions(${SP298_WINDOWS_VERSION_DEFINES})
        add_link_options(-Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,1
                         -Wl,--major-os-version,5 -Wl,--minor-os-version,1)
        # Asked for, not left to the linker's defaults: every image may be loaded at any address
        # (ASLR) and runs with data execution prevention.  High-entropy ASLR is for 64-bit
        # images only, and GCC makes no Control Flow Guard checks for 32-bit Windows: neither
        # applies here.  cmake/WindowsImportsCheck.cmake checks the flags in every image.
        add_link_options(-Wl,--dynamicbase -Wl,--nxcompat)
        # Each function and datum in a section of its own, and the sections that nothing uses
        # dropped: most of the static runtime stays out of the images.  Exports (.def files)
        # and the runtime's own kept sections are what everything else hangs from.
        add_compile_options(-ffunction-sections -fdata-sections)
        add_link_options(-Wl,--gc-sections)
        # Each shipped target names bin/ itself; anything else built here by hand stays in
        # this tree.
        set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/unshipped)
        set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/unshipped)
    else()
        # Test programs may use what Windows 7 has (they run under Wine only).
        set(SP298_WINDOWS_VERSION_DEFINES _WIN32_WINNT=0x0601)
        set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SP298_TESTS_DIR})
        set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SP298_TESTS_DIR})
    endif()
    set(SP298_WIN32_DEFINES WIN32_LEAN_AND_MEAN NOMINMAX ${SP298_WINDOWS_VERSION_DEFINES})
    set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
endif()

# sp298_stdcall_dll(TARGET DEF_FILE OUTPUT_NAME NAME)
# Makes TARGET a Windows DLL whose stdcall functions are exported by plain name (no @N), with
# the names and ordinals of DEF_FILE, and builds a matching import library from the same file
# (decorated symbols importing the plain names), so that other targets can link against it.
function(sp298_stdcall_dll target def_file)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME" "" ${ARGN})
    get_filename_component(def_abs ${def_file} ABSOLUTE)
    if(ARG_OUTPUT_NAME)
        set_target_properties(${target} PROPERTIES OUTPUT_NAME ${ARG_OUTPUT_NAME} PREFIX "" SUFFIX "")
    else()
        set_target_properties(${target} PROPERTIES PREFIX "")
    endif()
    target_sources(${target} PRIVATE ${def_abs})
    target_link_options(${target} PRIVATE -Wl,--kill-at ${SP298_STATIC_RUNTIME})
    target_link_libraries(${target} PRIVATE sp298_dll_runtime)
    target_compile_definitions(${target} PRIVATE ${SP298_WIN32_DEFINES})
    target_link_libraries(${target} PRIVATE sp298_warnings)
    sp298_import_library(${target} ${def_abs})
    add_dependencies(${target} ${target}_implib)
endfunction()

# sp298_import_library(TARGET DEF_FILE) makes TARGET::imp, the import library of the stdcall
# DLL that DEF_FILE describes (decorated symbols importing the plain names), built by the
# target TARGET_implib with dlltool from the file alone: the DLL itself need not be built in
# this tree.
function(sp298_import_library target def_file)
    get_filename_component(def_abs ${def_file} ABSOLUTE)
    set(implib ${CMAKE_BINARY_DIR}/lib/lib${target}_imp.a)
    add_custom_command(OUTPUT ${implib}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
        COMMAND ${CMAKE_DLLTOOL} -k -d ${def_abs} -l ${implib}
        DEPENDS ${def_abs}
        COMMENT "Import library for ${target}")
    add_custom_target(${target}_implib DEPENDS ${implib})
    add_library(${target}::imp INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target}::imp PROPERTIES INTERFACE_LINK_LIBRARIES ${implib})
    set_property(GLOBAL APPEND PROPERTY SP298_IMPLIB_TARGETS ${target}_implib)
endfunction()

# sp298_link_imports(TARGET DLL...) links TARGET against the import libraries of the given
# stdcall DLL targets and makes sure they (in the tests tree: the copies of shipped ones) exist
# first.
function(sp298_link_imports target)
    foreach(dll ${ARGN})
        target_link_libraries(${target} PRIVATE ${dll}::imp)
        add_dependencies(${target} ${dll}_implib ${dll})
    endforeach()
endfunction()

# sp298_win32_program(TARGET SOURCES...) builds a Windows console program with the static
# runtime.
function(sp298_win32_program target)
    add_executable(${target} ${ARGN})
    target_compile_definitions(${target} PRIVATE ${SP298_WIN32_DEFINES})
    target_link_options(${target} PRIVATE ${SP298_STATIC_RUNTIME})
    target_link_libraries(${target} PRIVATE sp298_warnings)
endfunction()

# sp298_wine_test(NAME COMMAND ...) adds a test that runs under Wine in the tree's prefix.
# A Windows program that dies of an unhandled exception can still end with exit code 0 under
# Wine, so such a message, or a failed GoogleTest case, fails the test whatever the exit code.
function(sp298_wine_test name)
    add_test(NAME ${name} ${ARGN})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 300
        FAIL_REGULAR_EXPRESSION "Unhandled exception|Unhandled page fault|\\[  FAILED  \\]")
endfunction()

include(Sp298Shipped)
