# Form descriptions built into the program as sources, for backends without resources of their
# own (Qt, the web): parsed at build time by the program's own parser (the lintuvo_form_tree
# tool, which the web build runs under node) into constant data, so that the program reads no
# text at start and a faulty description stops the build with the parser's message.
target_sources(lintuvo_forms PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedForms.h ${CMAKE_CURRENT_LIST_DIR}/FormDescription.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormTreeData.cpp ${CMAKE_CURRENT_LIST_DIR}/FormTreeData.h)

add_executable(lintuvo_form_tree
    ${CMAKE_CURRENT_LIST_DIR}/WriteFormTree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FormTreeSource.cpp ${CMAKE_CURRENT_LIST_DIR}/FormTreeSource.h)
target_link_libraries(lintuvo_form_tree PRIVATE lintuvo_form_parser lintuvo_warnings)
if(EMSCRIPTEN)
    # A command-line tool: files by their paths, its exit status that of main.
    target_link_options(lintuvo_form_tree PRIVATE
        "SHELL:-s ENVIRONMENT=node" "SHELL:-s NODERAWFS=1" "SHELL:-s EXIT_RUNTIME=1"
        "SHELL:-s WASM_ASYNC_COMPILATION=0" "SHELL:-s ALLOW_MEMORY_GROWTH=1")
endif()

# lintuvo_form_tree_source(<form class> <file> <source>)
# The build command that writes <source> (a path in the build tree) from the description <file>.
function(lintuvo_form_tree_source class file output)
    get_filename_component(input ${file} ABSOLUTE)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:lintuvo_form_tree>
                ${input} ${class} ${output}
        DEPENDS ${input} lintuvo_form_tree
        COMMENT "Parsing ${file}" VERBATIM)
endfunction()

# lintuvo_add_form_resource(<target> <form class> <file>)
# Builds the file's tree into every program that links <target>, found by FormDescription(<class>).
function(lintuvo_add_form_resource target class file)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${class}Form.cpp)
    lintuvo_form_tree_source(${class} ${file} ${output})
    set(objects ${target}_${class}_form)
    add_library(${objects} OBJECT ${output})
    target_link_libraries(${objects} PRIVATE lintuvo_forms lintuvo_warnings)
    # The objects go to the programs themselves: in a static library nothing would pull them in.
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${objects}>)
    add_dependencies(${target} ${objects})
endfunction()
