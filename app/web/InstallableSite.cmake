# What makes the site an installable web app that works offline: the manifest, its icons rendered
# from the program's drawing, and a service worker that caches every file of the site.
#
# Names, description and colour are the program's own: the desktop entry's names and Chinese
# comment, the form's colour.
set(desktop_entry ${PROJECT_SOURCE_DIR}/app/linux/desktop/org.lintuvo.Lintuvo.desktop)
set(form ${PROJECT_SOURCE_DIR}/ui/Form1.dfm)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${desktop_entry} ${form})
file(STRINGS ${desktop_entry} desktop_lines ENCODING UTF-8)
foreach(line IN LISTS desktop_lines)
    if(line MATCHES "^Name=(.*)$")
        set(latin_name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^Name\\[zh_TW\\]=(.*)$")
        set(chinese_name ${CMAKE_MATCH_1})
    elseif(line MATCHES "^Comment\\[zh_TW\\]=(.*)$")
        set(LINTUVO_WEB_DESCRIPTION ${CMAKE_MATCH_1})
    endif()
endforeach()
set(LINTUVO_WEB_NAME "${latin_name} ${chinese_name}")
set(LINTUVO_WEB_SHORT_NAME "${chinese_name}")
# The form's own Color (the first one, before any component's), a Windows colour 0x00BBGGRR.
file(STRINGS ${form} form_colors REGEX "^  Color = [0-9]+$" LIMIT_COUNT 1)
string(REGEX REPLACE "^  Color = " "" bgr "${form_colors}")
math(EXPR red "${bgr} & 255")
math(EXPR green "(${bgr} >> 8) & 255")
math(EXPR blue "(${bgr} >> 16) & 255")
math(EXPR rgb "(${red} << 16) | (${green} << 8) | ${blue} | 16777216" OUTPUT_FORMAT HEXADECIMAL)
string(SUBSTRING "${rgb}" 3 6 rgb)
set(LINTUVO_WEB_COLOR "#${rgb}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest.in
    ${LINTUVO_SITE_DIR}/manifest.webmanifest @ONLY)
lintuvo_site_files(. ${CMAKE_CURRENT_LIST_DIR}/register-service-worker.js)

# Icons as installing browsers ask for them: 192 and 512 pixels, and the drawing itself; and the
# maskable ones that phones cut to their own shape, the drawing at 80 % on the form's colour, so
# that any cut keeps all of it.
get_property(icon_svg GLOBAL PROPERTY LINTUVO_ICON_SVG)
find_program(LINTUVO_RSVG_CONVERT rsvg-convert REQUIRED)
set(web_icons)
foreach(size IN ITEMS 192 512)
    set(png ${LINTUVO_SITE_DIR}/icons/lintuvo-${size}.png)
    set(maskable ${LINTUVO_SITE_DIR}/icons/lintuvo-maskable-${size}.png)
    math(EXPR inner "${size} * 4 / 5")
    math(EXPR margin "(${size} - ${inner}) / 2")
    add_custom_command(OUTPUT ${png} ${maskable}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${LINTUVO_SITE_DIR}/icons
        COMMAND ${LINTUVO_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${icon_svg}
        COMMAND ${LINTUVO_RSVG_CONVERT} --page-width ${size} --page-height ${size}
                --width ${inner} --height ${inner} --left ${margin} --top ${margin}
                --background-color ${LINTUVO_WEB_COLOR} --output ${maskable} ${icon_svg}
        DEPENDS ${icon_svg} COMMENT "Site: the ${size} x ${size} icons" VERBATIM)
    list(APPEND web_icons ${png} ${maskable})
endforeach()
add_custom_target(lintuvo_site_icons DEPENDS ${web_icons})
add_dependencies(lintuvo_site lintuvo_site_icons)
lintuvo_site_files(icons ${icon_svg})

# The worker lists the finished site, so it is written after everything else is in it; each
# build looks again, and the file changes only when the site does.
find_program(LINTUVO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
add_custom_target(lintuvo_site_service_worker ALL
    COMMAND ${LINTUVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_service_worker.py
            ${CMAKE_CURRENT_LIST_DIR}/service-worker.js.in ${LINTUVO_SITE_DIR}
            ${LINTUVO_SITE_DIR}/service-worker.js
    BYPRODUCTS ${LINTUVO_SITE_DIR}/service-worker.js
    COMMENT "Site: the service worker's list of files" VERBATIM)
add_dependencies(lintuvo_site_service_worker lintuvo_site)
