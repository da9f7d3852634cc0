# Debian packages, built with CPack from the install rules (cpack -G DEB in a build configured
# with CMAKE_INSTALL_PREFIX=/usr; scripts/package does it):
#   empcode      the command line, its driver and drivers file, the manual page, completion, and
#                the connections file /etc/empcode/dbxconnections.ini (a conffile, mode 0600)
#                that the program finds through a link beside itself
#   empcode-gui  the window, its desktop entry and icon; depends on empcode
set(VONDAL_MAINTAINER "Employee Code Updater developers <empcode@vondal.example>")
set(VONDAL_SYSTEM_INSTALL FALSE)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(VONDAL_SYSTEM_INSTALL TRUE)
endif()

# Documents every package carries in /usr/share/doc/<package>.
string(TIMESTAMP VONDAL_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
function(vondal_package_docs component package)
  set(PACKAGE ${package})
  set(VERSION ${PROJECT_VERSION})
  set(MAINTAINER ${VONDAL_MAINTAINER})
  set(DATE ${VONDAL_CHANGELOG_DATE})
  set(folder ${CMAKE_BINARY_DIR}/packaging/${package})
  configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${folder}/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${folder}/changelog)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${folder}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()
vondal_package_docs(cli empcode)
vondal_package_docs(window empcode-gui)

# The connections file of a system install: in /etc, readable by root alone (it holds passwords),
# every line a comment until the administrator fills it in; the program reaches it through the
# link beside itself, its usual rule.
if(VONDAL_SYSTEM_INSTALL)
  file(READ ${CMAKE_SOURCE_DIR}/docs/dbxconnections.sample.ini sample)
  string(REGEX REPLACE "(^|\n)([^;\n])" "\\1; \\2" commented "${sample}")
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/dbxconnections.ini
       "; The connections file of 員工代號更新 (empcode, EmpCode). Remove the '; ' before the lines of\n"
       "; the sections you need and fill them in; man empcode tells what each key means.\n;\n${commented}")
  install(FILES ${CMAKE_BINARY_DIR}/packaging/dbxconnections.ini DESTINATION /etc/empcode
          PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT cli)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VONDAL_INSTALL_DIR}/dbxconnections.ini\")
    file(CREATE_LINK /etc/empcode/dbxconnections.ini \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${VONDAL_INSTALL_DIR}/dbxconnections.ini\")
  " COMPONENT cli)
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/conffiles "/etc/empcode/dbxconnections.ini\n")
endif()

set(CPACK_PACKAGE_NAME empcode)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vondal")
set(CPACK_PACKAGE_CONTACT ${VONDAL_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL cli window)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VONDAL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vondal.example/empcode")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME empcode)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "change an employee's code throughout a shop's Firebird database\n"
    "empcode renames an employee's code in every table of a point-of-sale\n"
    "installation's Firebird database that has an EMPLOYEE_ID or a CHG_USER\n"
    "column, in one transaction, from a terminal and without a display: one\n"
    "code, a batch of codes, or one rename across the databases of a chain of\n"
    "shops with a two-phase commit and its recovery. It checks a connection\n"
    "before a first rename (empcode --check) and keeps a journal of every\n"
    "attempt.")
# The Firebird client library is loaded at run time, so dpkg-shlibdeps cannot see it; a local
# database needs the engine that the server's core package holds.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libfbclient2")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "firebird3.0-server-core")
if(VONDAL_SYSTEM_INSTALL)
  set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/conffiles)
endif()

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME empcode-gui)
set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION x11)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "change an employee's code throughout a shop's Firebird database (window)\n"
    "The window of 員工代號更新 (Employee Code Updater): type the old code, the\n"
    "new one, and press OK; every table with an EMPLOYEE_ID or a CHG_USER\n"
    "column is renamed in one transaction while a progress bar advances.")
# Qt finds its platform plugin at run time, which dpkg-shlibdeps cannot see either.
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "empcode (= ${PROJECT_VERSION}), qt6-qpa-plugins")

include(CPack)
