# The Debian packages, two from one build (`cpack -G DEB` in a build tree):
#  - nadbavka, for the department's workstations: what app/ installs (the
#    program, its desktop entry, icons, the letter's report project), its
#    AppStream metainfo and manual page, nadbavka-report, which checks
#    an edited report project and renders a sample letter, and the letters
#    by list (nadbavka-letters and its window, with its desktop entry);
#  - nadbavka-admin, for the file server where the database is refreshed:
#    the tools that fill the pensioner database, their manual pages and the
#    examples of a nightly refresh.
# The database tools need libraries a workstation has no use for (libmdb
# reads the Access card file) and write the database, which a workstation
# never does. nadbavka-report needs Qt and the letter's fonts, as the
# program does: with the program it costs a workstation nothing, and the
# file server needs no window system for its nightly import.
# Neither package has maintainer scripts, so installing or removing them
# never touches the data folder. Every tool is packaged only where it is
# built: the Access reader and libpq are optional at configure time.
include(GNUInstallDirs)

set(nadbavka_doc_dir ${CMAKE_INSTALL_DATADIR}/doc)
set(nadbavka_man_dir ${CMAKE_INSTALL_MANDIR}/man1)
set(nadbavka_docs_built ${CMAKE_BINARY_DIR}/package-docs)

# The tools that this build has, by package.
set(nadbavka_workstation_tools)
set(nadbavka_admin_tools)
foreach(tool IN ITEMS nadbavka-report nadbavka-letters nadbavka-letters-window)
  if(TARGET ${tool})
    list(APPEND nadbavka_workstation_tools ${tool})
  endif()
endforeach()
foreach(tool IN ITEMS nadbavka-import nadbavka-load-postgres)
  if(TARGET ${tool})
    list(APPEND nadbavka_admin_tools ${tool})
  endif()
endforeach()

# Debian wants its documentation compressed with gzip -9n (no name, no time
# in the header, so the same page gives the same bytes).
set(nadbavka_compressed_docs)
function(nadbavka_compressed_doc source output)
  cmake_parse_arguments(PARSE_ARGV 2 doc "" "" "REPLACE")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${source} -DOUTPUT=${output} "-DREPLACE=${doc_REPLACE}"
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_doc.cmake
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_doc.cmake
    VERBATIM)
  set(nadbavka_compressed_docs ${nadbavka_compressed_docs} ${output} PARENT_SCOPE)
endfunction()

# The manual page of a program, installed with it. nadbavka's page names
# the data folder of the default build; it gets this build's.
function(nadbavka_manual_page program component)
  set(source ${PROJECT_SOURCE_DIR}/docs/man/${program}.1)
  if(NOT EXISTS ${source})
    message(WARNING "${program} has no manual page docs/man/${program}.1")
    return()
  endif()
  set(output ${nadbavka_docs_built}/man/${program}.1.gz)
  if(program STREQUAL "nadbavka")
    nadbavka_compressed_doc(${source} ${output} REPLACE "/srv/nadbavka/DATA" "${NADBAVKA_DATA_DIR}")
  else()
    nadbavka_compressed_doc(${source} ${output})
  endif()
  set(nadbavka_compressed_docs ${nadbavka_compressed_docs} PARENT_SCOPE)
  install(FILES ${output} DESTINATION ${nadbavka_man_dir} COMPONENT ${component})
endfunction()

# Every Debian package has its copyright file and its changelog in
# /usr/share/doc/<package>/; both packages come from one source and share them.
nadbavka_compressed_doc(${PROJECT_SOURCE_DIR}/packaging/changelog ${nadbavka_docs_built}/changelog.gz)
function(nadbavka_package_docs package component)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${nadbavka_docs_built}/changelog.gz
          DESTINATION ${nadbavka_doc_dir}/${package} COMPONENT ${component})
endfunction()

# --- nadbavka: the workstation ----------------------------------------------
nadbavka_package_docs(nadbavka workstation)
nadbavka_manual_page(nadbavka workstation)
install(FILES ${PROJECT_SOURCE_DIR}/app/desktop/org.example.nadbavka.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT workstation)
if(nadbavka_workstation_tools)
  install(TARGETS ${nadbavka_workstation_tools} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT workstation)
  foreach(tool IN LISTS nadbavka_workstation_tools)
    nadbavka_manual_page(${tool} workstation)
  endforeach()
endif()

# --- nadbavka-admin: the database tools ----------------------------------------
if(nadbavka_admin_tools)
  install(TARGETS ${nadbavka_admin_tools} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT admin)
  foreach(tool IN LISTS nadbavka_admin_tools)
    nadbavka_manual_page(${tool} admin)
  endforeach()
  nadbavka_package_docs(nadbavka-admin admin)
endif()
# The nightly refresh that the README's administrator's guide sets up.
if(TARGET nadbavka-import)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/nadbavka-refresh.service
                ${PROJECT_SOURCE_DIR}/packaging/nadbavka-refresh.timer
          DESTINATION ${nadbavka_doc_dir}/nadbavka-admin/examples COMPONENT admin)
endif()

# What the packages hold, built by `cmake --build . --target deb-contents`
# (the package step builds that alone, not the tests).
add_custom_target(package-docs ALL DEPENDS ${nadbavka_compressed_docs})
add_custom_target(deb-contents)
add_dependencies(deb-contents nadbavka package-docs ${nadbavka_workstation_tools} ${nadbavka_admin_tools})

# --- CPack --------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nadbavka)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "Nadbavka developers <nadbavka@example.org>")
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL workstation)
if(nadbavka_admin_tools)
  list(APPEND CPACK_COMPONENTS_ALL admin)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Each description's first line is its package's summary (CPack puts
# CPACK_PACKAGE_DESCRIPTION_SUMMARY in front of both when it is set).

set(CPACK_DEBIAN_WORKSTATION_PACKAGE_NAME nadbavka)
set(CPACK_DEBIAN_WORKSTATION_PACKAGE_SECTION misc)
# What the program loads at run time: the database drivers, Qt's Russian
# texts, the letter's font, the CUPS client, loaded at the first print, and
# the SVG icon engine, through which Qt reads the desktop theme's icons for
# the window's buttons. And a face that fontconfig takes for sans-serif,
# the interface's own font (boxes, file dialog, the preview's toolbar):
# without one of its list it falls to Liberation Mono.
set(CPACK_DEBIAN_WORKSTATION_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-liberation, fonts-dejavu-core, libcups2, libqt6svg6")
set(CPACK_DEBIAN_WORKSTATION_DESCRIPTION
  "letter asking a pensioner for documents for the dependants' supplement
The operator of the pension service department finds a pensioner's card in
the department's database, ticks the documents the pensioner must send in
and prints the letter from its preview. The interface is Russian.

This build reads its pensioner database from
${NADBAVKA_DATABASE_IN_EFFECT}
and the letter's report project from the data folder's RAV/Lomb.rav. The
shipped report project is in /usr/share/nadbavka/Lomb.rav, to be copied
there. The program never writes to the data folder.")
if(TARGET nadbavka-report)
  string(APPEND CPACK_DEBIAN_WORKSTATION_DESCRIPTION "

For the administrator, nadbavka-report checks an edited report project
as the program loads it and renders a sample letter from it.")
endif()
if(TARGET nadbavka-letters)
  string(APPEND CPACK_DEBIAN_WORKSTATION_DESCRIPTION "

nadbavka-letters, and its window \"Письма по списку\", make the same letter
for every pensioner of a list of case numbers, as the program prints it
for each, into one PDF, one print job or a PDF for each letter, with a
register of what was made.")
endif()

set(CPACK_DEBIAN_ADMIN_PACKAGE_NAME nadbavka-admin)
set(CPACK_DEBIAN_ADMIN_PACKAGE_SOURCE nadbavka)
set(CPACK_DEBIAN_ADMIN_PACKAGE_SECTION admin)
# One paragraph for each tool of this build. CPack formats the text: a
# blank line between paragraphs, no line beginning with a blank.
set(nadbavka_about_nadbavka-import
    "nadbavka-import turns the Access card file (carta.mdb) or its CSV\nexport into the program's SQLite database, renamed into place, or into\nits table on a PostgreSQL server.")
set(nadbavka_about_nadbavka-load-postgres
    "nadbavka-load-postgres puts the pensioner table, with the program's\nschema, on a PostgreSQL server.")
set(CPACK_DEBIAN_ADMIN_DESCRIPTION
  "administrator's tools for the Nadbavka pensioner database
The tools with which the administrator of the pension service department
fills and refreshes the pensioner database that the nadbavka program
reads on the workstations.")
foreach(tool IN LISTS nadbavka_admin_tools)
  string(APPEND CPACK_DEBIAN_ADMIN_DESCRIPTION "\n\n${nadbavka_about_${tool}}")
endforeach()
if(TARGET nadbavka-import)
  string(APPEND CPACK_DEBIAN_ADMIN_DESCRIPTION "

The examples in /usr/share/doc/nadbavka-admin/examples/ refresh the
database every night from the master card file, as a systemd service
and timer.")
endif()

include(CPack)
