# Read by cpack for each generator: a Debian package only of a build made for /usr, because the
# program finds its voice module where that build's install step put it.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "A Debian package installs under /usr, and this build was configured "
        "for ${CPACK_PACKAGING_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=/usr "
        "(as the linux preset does)")
endif()
