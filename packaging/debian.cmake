# The Debian package built by CPack (scripts/package): everything installed
# under /usr, dependencies computed by dpkg-shlibdeps from the executables'
# shared libraries, and the two documents Debian asks of every package.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/loupewise)
set(LOUPEWISE_PACKAGE_MAINTAINER "Loupewise developers <packages@loupewise.example.org>" CACHE STRING
  "The Maintainer field of the Debian package")
string(TIMESTAMP LOUPEWISE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(debian/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
if(GZIP_PROGRAM)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c changelog > changelog.gz
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/debian
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog)
  add_custom_target(loupewise_package_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz DESTINATION ${doc_dir})
endif()
install(FILES debian/copyright DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME loupewise)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Loupewise")
set(CPACK_PACKAGE_CONTACT "${LOUPEWISE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cull camera files fast with the keyboard")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LOUPEWISE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${LOUPEWISE_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above heads it; CPack indents the lines and marks the blank one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Loupewise is a desktop application for culling photographs: add a folder of
camera files (RAW and JPEG), step through them with the keyboard, rate each
one keep, maybe or reject, and copy the chosen files out. Previews come from
the JPEGs that cameras embed in their RAW files, so nothing is decoded or
re-encoded.

The package holds the app (loupewise), its back end without a window for
scripts (loupewise-headless) and the self-hostable proofing service
(loupewise-proofing).]=])
include(CPack)
