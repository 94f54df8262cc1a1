# lintuvo_add_web_module(TARGET FILE <output file> [GLUE <file.js>] SOURCES ...): a WebAssembly
# module of its own, the web build's library format, at FILE (such as <folder>/going32/govcapi.dll),
# with GLUE, the JavaScript it imports from, beside it under its own name (web/Library.js),
# minified as the site's scripts are.
function(lintuvo_add_web_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE;GLUE" "SOURCES")
    add_executable(${target} ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES SUFFIX ".wasm"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}.wasm.d)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # A reactor (its constructors in _initialize) with its own memory, exporting what is marked
    # used and visible; what it calls and does not define it imports, from the module its
    # declaration names. A module uses no libc and throws no C++ exception: a small stack and
    # memory are all it needs, and the loader adds pages for the texts it copies in.
    target_compile_options(${target} PRIVATE -fvisibility=hidden -fno-exceptions)
    if(EMSCRIPTEN_VERSION VERSION_LESS 3.1.25)
        set(stack TOTAL_STACK)
    else()
        set(stack STACK_SIZE)
    endif()
    target_link_options(${target} PRIVATE -Oz --no-entry "SHELL:-s STANDALONE_WASM=1"
        "SHELL:-s ERROR_ON_UNDEFINED_SYMBOLS=0" "SHELL:-s WARN_ON_UNDEFINED_SYMBOLS=0"
        "SHELL:-s DISABLE_EXCEPTION_CATCHING=1" "SHELL:-s ${stack}=65536"
        "SHELL:-s INITIAL_MEMORY=131072" "SHELL:-s ALLOW_MEMORY_GROWTH=1")
    target_link_libraries(${target} PRIVATE lintuvo_warnings)
    get_filename_component(folder ${arg_FILE} DIRECTORY)
    set(outputs ${arg_FILE})
    set(copy_glue)
    if(arg_GLUE)
        get_filename_component(glue_name ${arg_GLUE} NAME)
        list(APPEND outputs ${folder}/${glue_name})
        set(copy_glue COMMAND ${LINTUVO_MINIFY_JS} --module ${arg_GLUE} ${folder}/${glue_name})
    endif()
    add_custom_command(OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${arg_FILE}
        ${copy_glue}
        DEPENDS ${target} ${arg_GLUE} ${LINTUVO_MINIFY_JS_SCRIPT} COMMENT "Module ${arg_FILE}" VERBATIM)
    add_custom_target(${target}_file ALL DEPENDS ${outputs})
endfunction()
