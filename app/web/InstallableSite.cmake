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
# that any cut keeps all of it. rsvg-convert draws them into the build folder (where a test
# compares their pixels with the site's), optimise_png.py writes them into the site in fewer
# bytes, for a first visit fetches them all.
get_property(icon_svg GLOBAL PROPERTY LINTUVO_ICON_SVG)
find_program(LINTUVO_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(LINTUVO_ZOPFLIPNG zopflipng REQUIRED)
set(drawn_icons ${CMAKE_CURRENT_BINARY_DIR}/icons)
set_property(GLOBAL PROPERTY LINTUVO_DRAWN_ICONS_DIR ${drawn_icons})
set(web_icons)
foreach(size IN ITEMS 192 512)
    set(png lintuvo-${size}.png)
    set(maskable lintuvo-maskable-${size}.png)
    math(EXPR inner "${size} * 4 / 5")
    math(EXPR margin "(${size} - ${inner}) / 2")
    add_custom_command(OUTPUT ${drawn_icons}/${png} ${drawn_icons}/${maskable}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${drawn_icons}
        COMMAND ${LINTUVO_RSVG_CONVERT} --width ${size} --height ${size}
                --output ${drawn_icons}/${png} ${icon_svg}
        COMMAND ${LINTUVO_RSVG_CONVERT} --page-width ${size} --page-height ${size}
                --width ${inner} --height ${inner} --left ${margin} --top ${margin}
                --background-color ${LINTUVO_WEB_COLOR} --output ${drawn_icons}/${maskable}
                ${icon_svg}
        DEPENDS ${icon_svg} COMMENT "Site: the ${size} x ${size} icons drawn" VERBATIM)
    foreach(icon IN ITEMS ${png} ${maskable})
        add_custom_command(OUTPUT ${LINTUVO_SITE_DIR}/icons/${icon}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${LINTUVO_SITE_DIR}/icons
            COMMAND ${LINTUVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/optimise_png.py
                    ${LINTUVO_ZOPFLIPNG} ${drawn_icons}/${icon} ${LINTUVO_SITE_DIR}/icons/${icon}
            DEPENDS ${drawn_icons}/${icon} ${CMAKE_CURRENT_LIST_DIR}/optimise_png.py
            COMMENT "Site: icons/${icon} optimised" VERBATIM)
        list(APPEND web_icons ${LINTUVO_SITE_DIR}/icons/${icon})
    endforeach()
endforeach()
add_custom_target(lintuvo_site_icons DEPENDS ${web_icons})
add_dependencies(lintuvo_site lintuvo_site_icons)
lintuvo_site_files(icons ${icon_svg})

# The licence: its text, a page that gives the notice and names the source, and the source itself,
# an archive of exactly the tree the site was built from.
file(STRINGS ${PROJECT_SOURCE_DIR}/debian/copyright copyright_lines REGEX "^Copyright: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright: " "" LINTUVO_WEB_COPYRIGHT "${copyright_lines}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/debian/copyright)
set(source_top lintuvo-${PROJECT_VERSION})
set(LINTUVO_SOURCE_ARCHIVE ${source_top}-source.tar.xz)
# The about page's font list, and the licence texts beside the fonts, are Debian's: written at
# build time from the installed packages.
configure_file(${CMAKE_CURRENT_LIST_DIR}/about.html.in ${CMAKE_CURRENT_BINARY_DIR}/about.html.in @ONLY)
set(about_page ${LINTUVO_SITE_DIR}/about.html)
add_custom_command(OUTPUT ${about_page}
    COMMAND ${LINTUVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_font_notices.py
            ${CMAKE_CURRENT_BINARY_DIR}/about.html.in ${about_page} ${LINTUVO_SITE_DIR}/fonts
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/about.html.in ${CMAKE_CURRENT_LIST_DIR}/make_font_notices.py
            ${CMAKE_CURRENT_LIST_DIR}/font_faces.py
    COMMENT "Site: the about page and the fonts' licences" VERBATIM)
add_custom_target(lintuvo_site_about DEPENDS ${about_page})
add_dependencies(lintuvo_site lintuvo_site_about)
add_custom_command(OUTPUT ${LINTUVO_SITE_DIR}/COPYING.txt
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/LICENSE
            ${LINTUVO_SITE_DIR}/COPYING.txt
    DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE COMMENT "Site: the licence's text" VERBATIM)
add_custom_target(lintuvo_site_licence DEPENDS ${LINTUVO_SITE_DIR}/COPYING.txt)
add_dependencies(lintuvo_site lintuvo_site_licence)

# What a host should send with the site, for the hosts that read it from the folder itself.
lintuvo_site_files(. ${CMAKE_CURRENT_LIST_DIR}/_headers)
add_custom_command(OUTPUT ${LINTUVO_SITE_DIR}/.htaccess
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_LIST_DIR}/htaccess
            ${LINTUVO_SITE_DIR}/.htaccess
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/htaccess COMMENT "Site: .htaccess" VERBATIM)
add_custom_target(lintuvo_site_htaccess DEPENDS ${LINTUVO_SITE_DIR}/.htaccess)
add_dependencies(lintuvo_site lintuvo_site_htaccess)

# Last, on every build of the site, once everything else is in it: the source archive (the tree
# may have changed where no target looks), the worker that lists the finished site, and the
# precompressed copies of it all. Each file is written only when it changes, so an unchanged site
# keeps its worker, and none of them can be left from an earlier build.
find_program(LINTUVO_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
find_program(LINTUVO_BROTLI brotli REQUIRED)
find_program(LINTUVO_GZIP gzip REQUIRED)
# A target's own steps are added where it was made: the top folder, once this one is read.
set(last_steps
    COMMAND ${LINTUVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_source_archive.py
            ${PROJECT_SOURCE_DIR} ${source_top} ${LINTUVO_SITE_DIR}/${LINTUVO_SOURCE_ARCHIVE}
    COMMAND ${LINTUVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_service_worker.py
            ${CMAKE_CURRENT_LIST_DIR}/service-worker.js.in ${LINTUVO_SITE_DIR}
            ${LINTUVO_SITE_DIR}/service-worker.js
    COMMAND ${LINTUVO_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/compress_site.py
            ${LINTUVO_BROTLI} ${LINTUVO_GZIP} ${LINTUVO_SITE_DIR}
    BYPRODUCTS ${LINTUVO_SITE_DIR}/service-worker.js ${LINTUVO_SITE_DIR}/${LINTUVO_SOURCE_ARCHIVE}
    COMMENT "Site: the source archive, the service worker, the compressed copies" VERBATIM)
list(JOIN last_steps "\" \"" quoted_steps)
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL
    add_custom_command TARGET lintuvo_site POST_BUILD \"${quoted_steps}\")")
