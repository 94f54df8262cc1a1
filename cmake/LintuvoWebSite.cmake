# The web build's site: one plain folder that any static web host can serve as it is, and the
# browser tests that run against it.
set(LINTUVO_SITE_DIR ${PROJECT_BINARY_DIR}/site CACHE INTERNAL "The web site folder")
file(MAKE_DIRECTORY ${LINTUVO_SITE_DIR})
add_custom_target(lintuvo_site ALL)

# The runtime's methods that the project's JavaScript libraries call (Dom.js: the string and stack
# ones), through the documented setting: Emscripten 3.1.6 has them all built in, later releases
# only those asked for. Both layers link this, so a program gets the setting once; one that needs
# more names them in its property LINTUVO_RUNTIME_METHODS.
add_library(lintuvo_web_runtime INTERFACE)
set(more_methods $<TARGET_PROPERTY:LINTUVO_RUNTIME_METHODS>)
target_link_options(lintuvo_web_runtime INTERFACE
    "SHELL:-s EXPORTED_RUNTIME_METHODS=UTF8ToString,lengthBytesUTF8,stringToUTF8,stackSave,stackRestore$<$<BOOL:${more_methods}>:,$<JOIN:${more_methods},,>>")

# The command that minifies a script of the site with Debian's terser (app/web/minify_js.js, which
# says why), followed by its options, input and output; LINTUVO_MINIFY_JS_SCRIPT is that script.
find_program(LINTUVO_NODE node REQUIRED)
find_path(LINTUVO_TERSER_MODULES terser/package.json PATHS /usr/share/nodejs NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(LINTUVO_MINIFY_JS_SCRIPT ${PROJECT_SOURCE_DIR}/app/web/minify_js.js)
set(LINTUVO_MINIFY_JS ${CMAKE_COMMAND} -E env NODE_PATH=${LINTUVO_TERSER_MODULES} ${LINTUVO_NODE}
    ${LINTUVO_MINIFY_JS_SCRIPT})

# lintuvo_site_files(<folder in the site, . for its top> <file>...)
# Copies the files into the site; each is copied again when it changes.
function(lintuvo_site_files folder)
    set(outputs)
    foreach(file IN LISTS ARGN)
        get_filename_component(input ${file} ABSOLUTE)
        get_filename_component(name ${file} NAME)
        set(output ${LINTUVO_SITE_DIR}/${folder}/${name})
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${LINTUVO_SITE_DIR}/${folder}
            COMMAND ${CMAKE_COMMAND} -E copy_if_different ${input} ${output}
            DEPENDS ${input} COMMENT "Site: ${folder}/${name}" VERBATIM)
        list(APPEND outputs ${output})
    endforeach()
    string(MAKE_C_IDENTIFIER "site_${folder}_${ARGV1}" name)
    add_custom_target(${name} DEPENDS ${outputs})
    add_dependencies(lintuvo_site ${name})
endfunction()

# lintuvo_site_target_file(<target> <path in the site>)
# Copies the target's file into the site after each build of the target.
function(lintuvo_site_target_file target path)
    get_filename_component(folder ${path} DIRECTORY)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E make_directory ${LINTUVO_SITE_DIR}/${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}>
                ${LINTUVO_SITE_DIR}/${path}
        VERBATIM)
    add_dependencies(lintuvo_site ${target})
endfunction()
