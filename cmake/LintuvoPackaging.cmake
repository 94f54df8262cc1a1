# Packages of the installed tree: `cpack -G DEB` in a Linux build folder makes the Debian package.
#
# The package holds exactly what `cmake --install` puts in place, the stand-in voice module at its
# drive-C path included. The program finds that module by the absolute path it was built with, so
# the package keeps the build's install prefix: configure with -DCMAKE_INSTALL_PREFIX=/usr for a
# package that installs under /usr.
set(CPACK_PACKAGE_NAME lintuvo)
set(CPACK_PACKAGE_VENDOR Vorkasi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Teaches young children the numbers 0 to 100 in Chinese")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "One window shows a number in huge digits; while counting runs it moves every 1.5 seconds, "
    "up or down, and reads each new number aloud in Mandarin.")
set(CPACK_PACKAGE_CONTACT "Vorkasi <lintuvo@example.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})

if(WIN32)
    set(CPACK_GENERATOR ZIP)
else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION education)
    # Qt and the C++ runtime come from the binaries' own links; the rest is loaded at run time:
    # the fonts by name, espeak-ng by the voice module and its data files by espeak-ng.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "fonts-arphic-ukai, fonts-arphic-uming, fonts-liberation, espeak-ng-data, libespeak-ng1")
endif()

include(CPack)
