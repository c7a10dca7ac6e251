# Structured-exception guard (Windows i386 only): an assembly frame, its C++ entry points and
# their tests, which run under Wine.
if(NOT SP298_WIN32)
    return()
endif()

enable_language(ASM)

set(_seh_dir ${CMAKE_CURRENT_LIST_DIR})

add_library(sp298_sehguard STATIC
    ${_seh_dir}/SehGuard.h
    ${_seh_dir}/SehGuard.S
    ${_seh_dir}/SehGuard.cpp)
target_compile_definitions(sp298_sehguard PRIVATE ${SP298_WIN32_DEFINES})
target_link_libraries(sp298_sehguard PRIVATE sp298_warnings)

# A foreign library whose own code raises, for the cross-library cases.
add_library(sehguard_testlib SHARED ${_seh_dir}/tests/SehGuardTestLib.cpp)
sp298_stdcall_dll(sehguard_testlib ${_seh_dir}/tests/sehguard_testlib.def OUTPUT_NAME sehguard_testlib.dll)

sp298_gtest(sehguard_test
    ${_seh_dir}/tests/SehGuardTest.cpp
    ${_seh_dir}/tests/SehGuardRegisters.S
    LIBS sp298_sehguard)
add_dependencies(sehguard_test sehguard_testlib)
