# One bounded fuzz run for CTest: the seeds plus a scratch corpus emptied first, so that every
# smoke run tries the same inputs.
# cmake -DFUZZER=<program> -DWORK=<folder> -DSEEDS=<folder> -DARGS=<options;...> -P Smoke.cmake
file(REMOVE_RECURSE ${WORK}/smoke-corpus)
file(MAKE_DIRECTORY ${WORK}/smoke-corpus)
execute_process(COMMAND ${FUZZER} ${ARGS} ${WORK}/smoke-corpus ${SEEDS}
                WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${FUZZER} found a fault (exit ${result}); the input is in ${WORK}")
endif()
