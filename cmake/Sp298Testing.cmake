# Test frameworks and test helpers of both trees.  The shipped Windows tree registers no tests
# and sets up no framework: its test targets are declared as everywhere else but never built.

if(SP298_SHIPPED_TREE)
    # Nothing to set up.
elseif(SP298_WIN32)
    enable_testing()
    # Windows tests run under Wine in a prefix in the folder the Windows trees share.
    set(SP298_WINEPREFIX ${SP298_WIN32_DIR}/wineprefix)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/wine-run.sh ${SP298_WINEPREFIX})

    # GoogleTest from the sources Debian ships, cross-compiled like everything else here.
    set(SP298_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
    if(NOT EXISTS ${SP298_GTEST_SOURCE}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest sources not found at ${SP298_GTEST_SOURCE}: run tools/bootstrap.sh (package googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${SP298_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(t gtest gtest_main gmock gmock_main)
        if(TARGET ${t})
            target_link_options(${t} INTERFACE ${SP298_STATIC_RUNTIME})
        endif()
    endforeach()

    # One persistent wineserver for the whole run: started before the first Windows test and
    # stopped after the last.
    add_test(NAME wine.start COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-prefix.sh start ${SP298_WINEPREFIX})
    set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 600)
    add_test(NAME wine.stop COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-prefix.sh stop ${SP298_WINEPREFIX})
    set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
else()
    enable_testing()
    find_package(GTest REQUIRED)
endif()

# sp298_gtest(NAME SOURCES... [LIBS libs...]) adds a GoogleTest program of this tree and runs
# it as one test: natively, or under Wine in the Windows tests tree, in the folder of the tests.
function(sp298_gtest name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    if(SP298_WIN32)
        sp298_win32_program(${name} ${ARG_UNPARSED_ARGUMENTS})
        target_link_libraries(${name} PRIVATE gmock gtest_main ${ARG_LIBS})
        sp298_wine_test(${name} COMMAND ${name} WORKING_DIRECTORY ${SP298_TESTS_DIR})
    else()
        add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
        target_link_libraries(${name} PRIVATE GTest::gmock GTest::gtest_main sp298_warnings ${ARG_LIBS})
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endif()
endfunction()
