# Windows half of the task layer: the system's wait threads behind the task-aware handle wait,
# thread naming for debuggers, and their tests under Wine.
set(_tasks_dir ${CMAKE_CURRENT_LIST_DIR})

target_sources(sp298_tasks PRIVATE
    ${_tasks_dir}/ThreadNaming.cpp
    ${_tasks_dir}/WaitObject.cpp)
target_link_libraries(sp298_tasks PRIVATE sp298_sehguard)

set(_tests ${_tasks_dir}/tests/win32)

# A scripted task library (threads made tasks by the test, signals queued between threads),
# shared by the tests and the unload probe.
add_library(tasks_scripted_tasklib STATIC ${_tests}/ScriptedTaskLibrary.cpp)
target_link_libraries(tasks_scripted_tasklib PUBLIC sp298_tasks PRIVATE sp298_warnings)

# The scripted library's tests, and the tests of the wait over both task libraries.
sp298_gtest(tasks_winwait_tests
    ${_tests}/WinWaitTest.cpp
    ${_tests}/TaskLibrariesWaitTest.cpp
    ${_tests}/WaitObjectTest.cpp
    ${_tests}/TaskLockEndedHolderTest.cpp
    ${_tests}/TaskLockTurnsTest.cpp
    ${_tests}/ThreadNamingTest.cpp
    LIBS tasks_scripted_tasklib sp298_tasks sp298_test_support sp298_diagnostics)
sp298_link_imports(tasks_winwait_tests faultlib32 tasklib32)

# FreeLibrary of a library that keeps a spare wait object: a small library built on the task
# layer, and the program that loads, uses and frees it and prints the time FreeLibrary took.
add_library(tasks_unload_probe SHARED ${_tests}/UnloadProbe.cpp)
sp298_stdcall_dll(tasks_unload_probe ${_tests}/unload_probe.def OUTPUT_NAME tasks_unload_probe.dll)
target_link_libraries(tasks_unload_probe PRIVATE tasks_scripted_tasklib sp298_tasks sp298_diagnostics)
sp298_link_imports(tasks_unload_probe faultlib32 tasklib32)

sp298_gtest(tasks_unload_tests ${_tests}/UnloadTest.cpp)
add_dependencies(tasks_unload_tests tasks_unload_probe faultlib32 tasklib32)
