# lintuvo_add_web_module(TARGET FILE <output file> [GLUE <file.js>] SOURCES ...): a WebAssembly
# side module, the web build's library format, at FILE (such as <folder>/going32/govcapi.dll),
# with GLUE in its custom section "lintuvo.js" (web/Library.js).
set(LINTUVO_ATTACH_GLUE ${CMAKE_CURRENT_LIST_DIR}/attach_glue.py CACHE INTERNAL "")
# Debian's own interpreter: a python3 found first on PATH may be a shim of another installation.
find_program(LINTUVO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

function(lintuvo_add_web_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FILE;GLUE" "SOURCES")
    add_executable(${target} ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES SUFFIX ".wasm"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target}.wasm.d)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    # Only what is marked visible leaves the module. It links no libraries and the program has
    # none for it (MAIN_MODULE=2 exports only what it names), so a module uses no libc.
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(${target} PRIVATE -fvisibility=hidden)
    target_link_options(${target} PRIVATE "SHELL:-s SIDE_MODULE=1")
    target_link_libraries(${target} PRIVATE lintuvo_warnings)
    get_filename_component(folder ${arg_FILE} DIRECTORY)
    if(arg_GLUE)
        add_custom_command(OUTPUT ${arg_FILE}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${LINTUVO_PYTHON3} ${LINTUVO_ATTACH_GLUE} $<TARGET_FILE:${target}> ${arg_GLUE}
                    ${arg_FILE}
            DEPENDS ${target} ${arg_GLUE} ${LINTUVO_ATTACH_GLUE}
            COMMENT "Module ${arg_FILE}" VERBATIM)
    else()
        add_custom_command(OUTPUT ${arg_FILE}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${arg_FILE}
            DEPENDS ${target} COMMENT "Module ${arg_FILE}" VERBATIM)
    endif()
    add_custom_target(${target}_file ALL DEPENDS ${arg_FILE})
endfunction()
