# The Windows side: the same sources configured twice with the MinGW-w64 toolchain, in two
# trees under build/win32, rebuilt with every build of this tree.
#
# Two trees, because the two thread models of Debian's MinGW-w64 compilers suit different
# binaries.  GoogleTest needs std::mutex, which only the posix model's runtime has, through
# winpthreads; linked into a shipped binary, winpthreads imports GetTickCount64 (which Windows XP
# lacks) and leaves a thread-local-storage slot behind at every FreeLibrary.  So:
#   shipped-tree  win32 thread model: only the shipped binaries (cmake/Sp298Shipped.cmake),
#                 into build/win32/bin, and the release package made of them,
#                 build/sp298-<version>-win32.zip (cmake/Sp298Package.cmake)
#   tests-tree    posix thread model: everything else (tests, probe and test libraries,
#                 samples, benchmarks) into build/win32/tests, beside copies of the shipped
#                 binaries; built after the shipped tree, its tests in this tree's ctest
include(ExternalProject)

foreach(threads win32 posix)
    find_program(SP298_MINGW_CXX_${threads} i686-w64-mingw32-g++-${threads})
    if(NOT SP298_MINGW_CXX_${threads})
        message(FATAL_ERROR "i686-w64-mingw32-g++-${threads} not found: run tools/bootstrap.sh (package g++-mingw-w64-i686)")
    endif()
endforeach()

set(SP298_WIN32_DIR ${CMAKE_BINARY_DIR}/win32)

# A build folder from before the split holds one Windows tree in build/win32 itself, with the
# test programs in bin/: clear it once, keeping the Wine prefix.
if(EXISTS ${SP298_WIN32_DIR}/CMakeCache.txt)
    message(STATUS "Clearing the single Windows tree of an earlier build in ${SP298_WIN32_DIR}")
    file(GLOB old_tree ${SP298_WIN32_DIR}/*)
    list(FILTER old_tree EXCLUDE REGEX "/wineprefix[^/]*$")
    file(REMOVE_RECURSE ${old_tree} ${CMAKE_BINARY_DIR}/win32-prefix)
endif()

# sp298_win32_tree(NAME PART THREAD_MODEL [ExternalProject_Add arguments...]) configures the
# Windows tree that builds PART (shipped or tests) in build/win32/PART-tree.
function(sp298_win32_tree name part threads)
    ExternalProject_Add(${name}
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${SP298_WIN32_DIR}/${part}-tree
        CMAKE_ARGS
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
            -DSP298_MINGW_THREADS=${threads}
            -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
            -DSP298_WIN32_PART=${part}
            -DSP298_WIN32_DIR=${SP298_WIN32_DIR}
            -DSP298_PACKAGE_DIR=${CMAKE_BINARY_DIR}
        BUILD_ALWAYS ON
        INSTALL_COMMAND ""
        USES_TERMINAL_BUILD ON
        ${ARGN})
endfunction()

sp298_win32_tree(win32_shipped shipped win32
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${SP298_WIN32_DIR}/shipped-tree --target sp298_shipped sp298_package)
sp298_win32_tree(win32_tests tests posix)
# Built after the shipped tree, whose binaries it copies.  (DEPENDS would also configure the
# tests tree again after every build of the shipped one.)
ExternalProject_Add_StepDependencies(win32_tests build win32_shipped)

# ctest in this tree also runs the Windows tests.
set(tests_tree ${SP298_WIN32_DIR}/tests-tree)
file(WRITE ${CMAKE_BINARY_DIR}/Sp298IncludeWin32Tests.cmake
    "if(EXISTS \"${tests_tree}/CTestTestfile.cmake\")\n  subdirs(\"${tests_tree}\")\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/Sp298IncludeWin32Tests.cmake)
