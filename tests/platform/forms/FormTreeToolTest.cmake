# The build's form description tool: a faulty description fails with the file and the line of
# the fault and leaves no source behind (not even an earlier one); a sound one is written.
# cmake -DEMULATOR=<runner or empty> -DTOOL=<lintuvo_form_tree> -DWORK=<folder> -P FormTreeToolTest.cmake
set(faults
    "unterminated string|2|object A: TB\n  P = 'open\nend\n"
    "expected '='|4|object A: TB\n  P = 1\n\n  Q 2\nend\n"
    "missing 'end'|3|object A: TB\n  P = 1\n"
    "text that code page 950 cannot hold|3|object A: TB\n  P = 1\n  Q = '😀'\nend\n"
    "bad binary data|2|object A: TB\n  P = {0G}\nend\n")
set(input ${WORK}/Fault.dfm)
set(output ${WORK}/FaultForm.cpp)
foreach(fault IN LISTS faults)
    string(REPLACE "|" ";" fault "${fault}")
    list(GET fault 0 message)
    list(GET fault 1 line)
    list(GET fault 2 text)
    file(WRITE ${input} "${text}")
    file(WRITE ${output} "an earlier source")
    execute_process(COMMAND ${EMULATOR} ${TOOL} ${input} TB ${output}
        RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
    if(result EQUAL 0)
        message(SEND_ERROR "no failure for ${message}")
    endif()
    string(FIND "${error}" "${input}: line ${line}: ${message}" at)
    if(at EQUAL -1)
        message(SEND_ERROR "expected '${input}: line ${line}: ${message}', got: ${error}")
    endif()
    if(EXISTS ${output})
        message(SEND_ERROR "a source is left after ${message}")
    endif()
endforeach()

execute_process(COMMAND ${EMULATOR} ${TOOL} ${WORK}/Missing.dfm TB ${output}
    RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
string(FIND "${error}" "${WORK}/Missing.dfm: cannot be read" at)
if(result EQUAL 0 OR at EQUAL -1 OR EXISTS ${output})
    message(SEND_ERROR "a missing description: status ${result}, ${error}")
endif()

file(WRITE ${input} "object A: TB\n  P = 1\nend\n")
execute_process(COMMAND ${EMULATOR} ${TOOL} ${input} TB ${output}
    RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0 OR NOT EXISTS ${output})
    message(FATAL_ERROR "a sound description: status ${result}, ${error}")
endif()
file(READ ${output} source)
string(FIND "${source}" "RegisterEmbeddedForm(\n    \"TB\"sv" at)
if(at EQUAL -1)
    message(SEND_ERROR "the source registers no TB: ${source}")
endif()
