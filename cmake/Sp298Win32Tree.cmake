# The Windows tree: the same sources configured with the MinGW-w64 toolchain in build/win32,
# rebuilt with every build of this tree, its tests included in this tree's ctest.
include(ExternalProject)

find_program(SP298_MINGW_CXX i686-w64-mingw32-g++-posix)
if(NOT SP298_MINGW_CXX)
    message(FATAL_ERROR "i686-w64-mingw32-g++-posix not found: run tools/bootstrap.sh (package g++-mingw-w64-i686)")
endif()

set(SP298_WIN32_TREE ${CMAKE_BINARY_DIR}/win32)
ExternalProject_Add(win32
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${SP298_WIN32_TREE}
    CMAKE_ARGS
        -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
        -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

# ctest in this tree also runs the Windows tree's tests.
file(WRITE ${CMAKE_BINARY_DIR}/Sp298IncludeWin32Tests.cmake
    "if(EXISTS \"${SP298_WIN32_TREE}/CTestTestfile.cmake\")\n  subdirs(\"${SP298_WIN32_TREE}\")\nendif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/Sp298IncludeWin32Tests.cmake)
