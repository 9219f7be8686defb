# The Debian package that scripts/package makes with cpack, and the copyright and changelog
# files that Debian's tools look for beside the program.

set(ISCI_MAINTAINER "Išči po SQL-u developers <isci@example.org>")

# The copyright file is written from LICENSE, so the licence text lives in one place.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE: no \"Copyright (c) YEAR HOLDER\" line followed by the licence text")
endif()
set(ISCI_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" license_text)
# Debian's format indents the text by one space and writes each empty line as " .".
string(REPLACE "\n\n" "\n.\n" license_text "${license_text}")
string(REPLACE "\n" "\n " ISCI_LICENSE_TEXT " ${license_text}")
configure_file(packaging/debian/copyright.in copyright @ONLY)

set(changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog)
configure_file(packaging/debian/changelog ${changelog} COPYONLY)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND gzip -9 -n -f -k ${changelog}
  DEPENDS ${changelog} VERBATIM)
add_custom_target(isci_changelog ALL DEPENDS ${changelog}.gz)

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${changelog}.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
# The values reach cpack as written, quotes included.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME isci)
set(CPACK_PACKAGE_CONTACT "${ISCI_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "search the texts stored in a database column, line by line")
# Debian shows at most 80 columns of each description line.
set(CPACK_PACKAGE_DESCRIPTION
  "Išči po SQL-u searches, line by line, the text stored in one column of a
database table reached through ODBC under the driver name \"SQL Server\": by
default the SQL statements that an application keeps in a table. It reports
every line that holds one or two terms, prefixed by the row's key and the line
number.

The package holds the window (isci) and the same search from the command line
(isci-cli). Register an ODBC driver as \"SQL Server\" to use it: FreeTDS for
SQL Server, or the PostgreSQL or SQLite drivers.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from the libraries the binaries load, never from the build's -dev packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The drivers that the manual pages register as "SQL Server"; any one will do, each is small.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "tdsodbc, odbc-postgresql, libsqliteodbc")
# odbcinst -j shows which configuration files unixODBC reads.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "odbcinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
