# Form descriptions built into the program as sources, for backends without resources of their
# own (Qt, the web): the registry, FormResource over it, and lintuvo_add_form_resource.
target_sources(lintuvo_forms PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/EmbeddedForms.h ${CMAKE_CURRENT_LIST_DIR}/FormResource.cpp)

set(LINTUVO_EMBED_FORM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedForm.cmake CACHE INTERNAL "")

# lintuvo_add_form_resource(<target> <form class> <file>)
# Builds the file's bytes into every program that links <target>, found by FormResource(<class>).
function(lintuvo_add_form_resource target class file)
    get_filename_component(input ${file} ABSOLUTE)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${class}Form.cpp)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DCLASS=${class}
                -P ${LINTUVO_EMBED_FORM_SCRIPT}
        DEPENDS ${input} ${LINTUVO_EMBED_FORM_SCRIPT}
        COMMENT "Embedding ${file}")
    set(objects ${target}_${class}_form)
    add_library(${objects} OBJECT ${output})
    target_link_libraries(${objects} PRIVATE lintuvo_forms lintuvo_warnings)
    # The objects go to the programs themselves: in a static library nothing would pull them in.
    target_link_libraries(${target} INTERFACE $<TARGET_OBJECTS:${objects}>)
    add_dependencies(${target} ${objects})
endfunction()
