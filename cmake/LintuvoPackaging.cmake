# Packages of the installed tree: `cpack -G DEB` in a Linux build folder configured with the prefix
# /usr (the linux preset) makes the Debian package; the Windows build makes a zip.
#
# The package holds exactly what `cmake --install` puts in place, the stand-in voice module at its
# drive-C path included, plus the files Debian policy asks of every package: the copyright, the
# Debian changelog and the manual page, compressed as policy says.
set(CPACK_PACKAGE_NAME lintuvo)
set(CPACK_PACKAGE_VENDOR Vorkasi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaches young children the numbers 0 to 100 in Chinese")
# Debian wraps nothing itself: the extended description's lines stay under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "One window shows a number in huge digits; while counting runs it moves every\n"
    "1.5 seconds, up or down by a step of 1 to 50, wrapping at 0 and 100, and each\n"
    "new number is read aloud in Mandarin. Three big coloured panels (count up,\n"
    "pause, count down) and two small boxes for the start number and the step are\n"
    "all a child touches.")
set(CPACK_PACKAGE_CONTACT "Vorkasi <lintuvo@lintuvo.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/LintuvoCPackOptions.cmake)

if(WIN32)
    set(CPACK_GENERATOR ZIP)
    include(CPack)
    return()
endif()

set(debian_dir ${PROJECT_SOURCE_DIR}/app/linux/debian)

# The package's version is the changelog's newest entry, whose upstream part must be the project's.
file(STRINGS ${debian_dir}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^lintuvo \\(([^-)]+)-([^)]+)\\) ")
    message(FATAL_ERROR "app/linux/debian/changelog: no version on its first line")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "app/linux/debian/changelog is at ${CMAKE_MATCH_1}, the project at "
        "${PROJECT_VERSION}: add an entry for this version")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Qt and the C++ runtime come from the program's and the voice module's own links. The voice
# module opens espeak-ng and ALSA by their sonames on its own thread, so no link names them. The
# Chinese faces are asked for by name: without them every Chinese text is boxes. The Latin faces
# only match the digits' look, and Wayland sessions also run the program through XWayland, so
# those two are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libespeak-ng1, libasound2, fonts-arphic-ukai, fonts-arphic-uming")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, qt6-wayland")

# Policy's files, gzip'd without a time stamp so that the package is reproducible.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(packaging_dir ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/app/linux/man/lintuvo.1 ${packaging_dir}/lintuvo.1 @ONLY)
set(gzipped)
foreach(pair IN ITEMS "${debian_dir}/changelog=changelog.Debian.gz"
                      "${packaging_dir}/lintuvo.1=lintuvo.1.gz")
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 output)
    add_custom_command(OUTPUT ${packaging_dir}/${output}
        COMMAND gzip -9nc ${source} > ${packaging_dir}/${output}
        DEPENDS ${source}
        VERBATIM)
    list(APPEND gzipped ${packaging_dir}/${output})
endforeach()
add_custom_target(lintuvo_packaging_files ALL DEPENDS ${gzipped})

install(FILES ${debian_dir}/copyright ${packaging_dir}/changelog.Debian.gz DESTINATION ${doc_dir})
install(FILES ${packaging_dir}/lintuvo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${debian_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/LintuvoDebianStrip.cmake)

include(CPack)
