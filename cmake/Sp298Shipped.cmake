# The binaries that ship, and what each Windows tree makes of them.  A folder declares a shipped
# binary with one of these instead of add_library/add_executable:
#
#   sp298_shipped_dll(TARGET DEF_FILE OUTPUT_NAME NAME DESCRIPTION text SOURCES src... [LIBS lib...]
#                     [IMPORTS dll...])
#   sp298_shipped_program(TARGET DESCRIPTION text SOURCES src... [LIBS lib...])
#
# In the shipped tree (SP298_SHIPPED_TREE) TARGET is built into bin/ as a stdcall DLL with
# the exports of DEF_FILE (sp298_stdcall_dll) or as a console program TARGET.exe, linked with
# LIBS and with the import libraries of the IMPORTS DLL targets, with a version resource whose
# FileDescription is DESCRIPTION (cmake/Sp298VersionResource.cmake); the tree's target
# sp298_shipped builds them all, and nothing else, and each is installed into the release
# package (cmake/Sp298Package.cmake).
# In the tests tree TARGET copies bin/NAME into tests/ with every build, so that the tests load
# exactly the shipped bytes; a DLL's import library TARGET::imp is made from DEF_FILE, so test
# code links against it as before.  Other targets name TARGET in add_dependencies and
# sp298_link_imports in both trees alike.

include(Sp298VersionResource)

if(SP298_SHIPPED_TREE)
    add_custom_target(sp298_shipped)

    # The shipped binaries carry the win32 thread-model runtime: check the compiler really has
    # it, so that winpthreads never slips into them through a changed toolchain.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -v ERROR_VARIABLE compiler_version OUTPUT_QUIET)
    string(REGEX MATCH "Thread model: ([a-z0-9]+)" _ "${compiler_version}")
    if(NOT CMAKE_MATCH_1 STREQUAL "win32")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has thread model '${CMAKE_MATCH_1}': the shipped "
                            "binaries need win32 (SP298_MINGW_THREADS=win32, cmake/mingw-i686.cmake)")
    endif()
endif()

# Shipped tree: TARGET, the file NAME, gets its version resource, goes to bin/ and into
# sp298_shipped, and is installed at the top of the release package.
function(_sp298_ship target name description)
    if(NOT description)
        message(FATAL_ERROR "${target}: a shipped binary needs a DESCRIPTION (its version resource's FileDescription)")
    endif()
    sp298_version_resource(${target} ${name} "${description}")
    set_target_properties(${target} PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${SP298_SHIPPED_DIR}
        LIBRARY_OUTPUT_DIRECTORY ${SP298_SHIPPED_DIR})
    add_dependencies(sp298_shipped ${target})
    install(TARGETS ${target} RUNTIME DESTINATION .)
    set_property(GLOBAL APPEND PROPERTY SP298_SHIPPED_TARGETS ${target})
endfunction()

# Tests tree: TARGET copies bin/NAME beside the tests.
function(_sp298_copy_shipped target name)
    set(shipped ${SP298_SHIPPED_DIR}/${name})
    set(copy ${SP298_TESTS_DIR}/${name})
    add_custom_command(OUTPUT ${copy}
        COMMAND ${CMAKE_COMMAND} -E copy ${shipped} ${copy}
        DEPENDS ${shipped}
        COMMENT "Shipped ${name} beside the tests")
    add_custom_target(${target} ALL DEPENDS ${copy})
    set_property(GLOBAL APPEND PROPERTY SP298_SHIPPED_FILES ${name})
endfunction()

# Tests tree, once every folder has declared its shipped binaries: the test that bin/ holds
# exactly them, and the check's own rejections on tests/ (test binaries beside the shipped
# ones) with a name that is not there; the test that every one of them runs on Windows XP SP3
# (header versions, imports against cmake/WindowsImports.txt), with that check's own
# rejections in cmake/tests.
function(_sp298_shipped_folder_test)
    get_property(files GLOBAL PROPERTY SP298_SHIPPED_FILES)
    set(check ${CMAKE_SOURCE_DIR}/cmake/ShippedFolderCheck.cmake)
    add_test(NAME shipped.bin_folder
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${SP298_SHIPPED_DIR} "-DFILES=${files}" -P ${check})
    add_test(NAME shipped.check_rejects_strays
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${SP298_TESTS_DIR} "-DFILES=${files};absent.dll" -P ${check})
    set_tests_properties(shipped.check_rejects_strays PROPERTIES
        PASS_REGULAR_EXPRESSION "missing: absent\\.dll.*not shipped: notrusted/TASKLIB32\\.DLL.*not shipped: sp298probe\\.dll")
    add_test(NAME shipped.windows_imports
        COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DFOLDER=${SP298_SHIPPED_DIR} "-DFILES=${files}"
                -DALLOW_LIST=${CMAKE_SOURCE_DIR}/cmake/WindowsImports.txt
                -P ${CMAKE_SOURCE_DIR}/cmake/WindowsImportsCheck.cmake)
    include(${CMAKE_SOURCE_DIR}/cmake/tests/WindowsImportsTests.cmake)
endfunction()
if(SP298_WIN32 AND NOT SP298_SHIPPED_TREE)
    cmake_language(DEFER CALL _sp298_shipped_folder_test)
endif()

function(sp298_shipped_dll target def_file)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME;DESCRIPTION" "SOURCES;LIBS;IMPORTS" ${ARGN})
    if(SP298_SHIPPED_TREE)
        add_library(${target} SHARED ${ARG_SOURCES})
        sp298_stdcall_dll(${target} ${def_file} OUTPUT_NAME ${ARG_OUTPUT_NAME})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        sp298_link_imports(${target} ${ARG_IMPORTS})
        _sp298_ship(${target} ${ARG_OUTPUT_NAME} "${ARG_DESCRIPTION}")
    else()
        sp298_import_library(${target} ${def_file})
        _sp298_copy_shipped(${target} ${ARG_OUTPUT_NAME})
    endif()
endfunction()

function(sp298_shipped_program target)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "SOURCES;LIBS" ${ARGN})
    if(SP298_SHIPPED_TREE)
        sp298_win32_program(${target} ${ARG_SOURCES})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS})
        _sp298_ship(${target} ${target}.exe "${ARG_DESCRIPTION}")
    else()
        _sp298_copy_shipped(${target} ${target}.exe)
    endif()
endfunction()

include(Sp298Package)
