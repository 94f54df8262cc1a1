# Whether a WebAssembly program holds the form description parser, told by the parser's and its
# tokenizer's messages: each must be in PARSER's data (so that none is misspelt) and none in
# PROGRAM's.
# cmake -DPARSER=<wasm with the parser> -DPROGRAM=<wasm> -P WithoutFormParser.cmake
set(messages
    "unexpected character" "unterminated string" "bad hexadecimal number" "bad character code"
    "unterminated binary data" "text after the final end" "objects nested too deeply"
    "collections are not supported")
foreach(path IN ITEMS ${PARSER} ${PROGRAM})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "${path} is not built")
    endif()
endforeach()
foreach(text IN LISTS messages)
    file(STRINGS ${PARSER} found REGEX "${text}")
    if(NOT found)
        message(SEND_ERROR "'${text}' is not in the parser's ${PARSER}")
    endif()
    file(STRINGS ${PROGRAM} found REGEX "${text}")
    if(found)
        message(SEND_ERROR "the program holds the parser's '${text}': ${PROGRAM}")
    endif()
endforeach()
