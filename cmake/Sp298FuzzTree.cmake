# The fuzz tree: the same sources configured with clang in build/fuzz, every source compiled
# with -fsanitize=fuzzer-no-link,address,undefined, and only the libFuzzer targets of fuzz/
# (and what they link) built; rebuilt with every build of this tree.  This tree's ctest runs a
# short fuzzing session of each target on its seed corpus (tests fuzz.<target>).
#
# Inside the fuzz tree itself (SP298_FUZZ=ON) this file only adds the fuzz targets.

if(SP298_FUZZ)
    add_subdirectory(${CMAKE_SOURCE_DIR}/fuzz ${CMAKE_BINARY_DIR}/fuzz)
    return()
endif()

option(SP298_WITH_FUZZ "Build the libFuzzer targets in a clang tree" ON)
if(NOT SP298_WITH_FUZZ)
    return()
endif()

set(SP298_FUZZ_TARGETS print hex_text integer_argument slip_decoder)

find_program(SP298_CLANG NAMES clang-14 clang)
find_program(SP298_CLANGXX NAMES clang++-14 clang++)
if(NOT SP298_CLANG OR NOT SP298_CLANGXX)
    message(STATUS "Fuzz targets skipped: clang and clang++ not found (tools/bootstrap.sh installs clang-14)")
    return()
endif()

# The fuzzer runtime ships apart from the compiler (Debian: libclang-rt-14-dev): link a tiny
# target to see whether it is there.
set(probe_dir ${CMAKE_BINARY_DIR}/CMakeFiles/sp298-fuzz-probe)
file(MAKE_DIRECTORY ${probe_dir})
file(WRITE ${probe_dir}/probe.cpp
    "#include <cstddef>\n#include <cstdint>\n"
    "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
execute_process(
    COMMAND ${SP298_CLANGXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp -o ${probe_dir}/probe
    RESULT_VARIABLE probe_rc OUTPUT_QUIET ERROR_VARIABLE probe_err)
if(NOT probe_rc EQUAL 0)
    string(STRIP "${probe_err}" probe_err)
    message(STATUS "Fuzz targets skipped: ${SP298_CLANGXX} cannot link -fsanitize=fuzzer,address,undefined "
                   "(tools/bootstrap.sh installs libclang-rt-14-dev): ${probe_err}")
    return()
endif()

include(ExternalProject)
set(SP298_FUZZ_TREE ${CMAKE_BINARY_DIR}/fuzz)
set(sanitize "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer")
ExternalProject_Add(fuzz
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${SP298_FUZZ_TREE}
    CMAKE_ARGS
        -DCMAKE_C_COMPILER=${SP298_CLANG}
        -DCMAKE_CXX_COMPILER=${SP298_CLANGXX}
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
        -DCMAKE_C_FLAGS=${sanitize}
        -DCMAKE_CXX_FLAGS=${sanitize}
        -DSP298_FUZZ=ON
        -DSP298_WITH_WIN32=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${SP298_FUZZ_TREE} --target sp298_fuzzers
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)

foreach(target IN LISTS SP298_FUZZ_TARGETS)
    add_test(NAME fuzz.${target}
        COMMAND ${CMAKE_COMMAND}
            -DFUZZER=${SP298_FUZZ_TREE}/fuzz/fuzz_${target}
            -DCORPUS=${CMAKE_SOURCE_DIR}/fuzz/corpus/${target}
            -DSCRATCH=${CMAKE_BINARY_DIR}/fuzz-runs/${target}
            -DSECONDS=15 -DRUNS=2000000
            -P ${CMAKE_SOURCE_DIR}/fuzz/RunFuzzer.cmake)
    set_tests_properties(fuzz.${target} PROPERTIES TIMEOUT 120)
endforeach()
