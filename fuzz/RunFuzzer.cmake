# A short fuzzing run for the test suite:
#   cmake -DFUZZER=<program> -DCORPUS=<seed folder> -DSCRATCH=<folder> [-DSECONDS=15] [-DRUNS=n]
#         -P RunFuzzer.cmake
# Copies the seeds into SCRATCH/corpus (the run adds what it finds there, never to the
# sources) and runs the fuzzer on it until SECONDS or RUNS are used up.  Fails when the fuzzer
# finds a crash; the input is left in SCRATCH.
cmake_minimum_required(VERSION 3.20)
foreach(var FUZZER CORPUS SCRATCH)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "RunFuzzer: ${var} not given")
    endif()
endforeach()
if(NOT EXISTS "${FUZZER}")
    message(FATAL_ERROR "RunFuzzer: ${FUZZER} is not built (build the fuzz tree first)")
endif()
if(NOT DEFINED SECONDS)
    set(SECONDS 15)
endif()
if(NOT DEFINED RUNS)
    set(RUNS 1000000)
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/corpus")
file(GLOB seeds "${CORPUS}/*")
file(COPY ${seeds} DESTINATION "${SCRATCH}/corpus")

execute_process(
    COMMAND "${FUZZER}" -max_total_time=${SECONDS} -runs=${RUNS} -timeout=10 -rss_limit_mb=2048
            -print_final_stats=1 -artifact_prefix=${SCRATCH}/ "${SCRATCH}/corpus"
    RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "RunFuzzer: ${FUZZER} found a fault (exit ${rc}); the input is in ${SCRATCH}")
endif()
