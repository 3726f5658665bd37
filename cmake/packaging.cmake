# The Debian package for a department's workstations: `cpack -G DEB` in a
# build tree. It holds what app/ installs under /usr and has no maintainer
# scripts, so installing or removing it never touches the data folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nadbavka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "Nadbavka developers <nadbavka@example.org>")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "letter asking a pensioner for documents for the dependants' supplement")
set(CPACK_PACKAGE_DESCRIPTION
  "The operator of the pension service department finds a pensioner's card in
the department's database, ticks the documents the pensioner must send in
and prints the letter from its preview. The interface is Russian.

This build reads its database and report project from the shared data
folder ${NADBAVKA_DATA_DIR}. The letter's report project is in
/usr/share/nadbavka/Lomb.rav, to be copied into the data folder's RAV/.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps; what it loads
# at run time is named here: the database drivers, Qt's Russian texts, the
# letter's font and the CUPS client, loaded at the first print.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-liberation, libcups2")

include(CPack)
