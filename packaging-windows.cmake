# The Windows installation folder, as `cmake --install` stages it for the installer
# (scripts/windows/package makes the installer from it with NSIS):
#   EmpCode.exe, empcode.com, dbexpfb.dll, dbxdrivers.ini   the programs, their driver and drivers file
#   make-demo-db.exe                                        makes a demo shop database on a server
#   fbclient.dll                                            Firebird's client
#   Qt6*.dll, lib*.dll, zlib1.dll                           what those import, found from their imports
#   platforms/qwindows.dll, styles/qwindowsvistastyle.dll   Qt's plugins, which nothing imports
#   dbxconnections.ini                                      every line a comment until it is filled in
#   README.txt, LICENSE.txt
install(FILES ${FIREBIRD_CLIENT_LIBRARY} DESTINATION ${VONDAL_INSTALL_DIR} COMPONENT cli)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms COMPONENT window)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles COMPONENT window)

file(READ ${CMAKE_SOURCE_DIR}/docs/dbxconnections.sample.ini sample)
string(REGEX REPLACE "(^|\n)([^;\n])" "\\1; \\2" commented "${sample}")
string(REPLACE "\n" "\r\n" commented "${commented}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/dbxconnections.ini
     "; The connections file of 員工代號更新 (EmpCode). Remove the '; ' before the lines of the sections\r\n"
     "; you need and fill them in; README.txt tells where else it may be kept.\r\n;\r\n${commented}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/dbxconnections.ini DESTINATION ${VONDAL_INSTALL_DIR} COMPONENT cli)
# Notepad of older Windows shows a file with bare line feeds as one line.
file(READ ${CMAKE_SOURCE_DIR}/packaging/windows/README.txt readme)
string(REPLACE "\n" "\r\n" readme "${readme}")
file(WRITE ${CMAKE_BINARY_DIR}/packaging/README.txt "${readme}")
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION ${VONDAL_INSTALL_DIR} COMPONENT cli)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${VONDAL_INSTALL_DIR} RENAME LICENSE.txt
        COMPONENT cli)

# The DLLs the programs, the driver and the plugins import, found in the folders of the Windows
# build's Qt, Firebird client and compiler runtime. What none of those folders holds must be a DLL
# of Windows itself (Wine provides each one as its own), else the staging fails: a DLL left out
# would only show on the administrator's machine.
get_target_property(vondal_qt_core_dll Qt6::Core IMPORTED_LOCATION_RELEASE)
get_filename_component(vondal_qt_bin ${vondal_qt_core_dll} DIRECTORY)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE vondal_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(vondal_compiler_runtime ${vondal_libstdcxx} DIRECTORY)
set(vondal_dll_folders ${vondal_qt_bin} ${vondal_compiler_runtime} /usr/x86_64-w64-mingw32/lib
                       /usr/x86_64-w64-mingw32/bin)
set(vondal_windows_dlls /usr/lib/x86_64-linux-gnu/wine/x86_64-windows)
find_program(VONDAL_OBJDUMP NAMES x86_64-w64-mingw32-objdump REQUIRED)
# CMake looks for an imported DLL by its name in lower case, as Windows would find it whatever its
# case; on this file system the folders are seen through links named so.
set(vondal_dll_links ${CMAKE_BINARY_DIR}/packaging/dll-names)
install(CODE "
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
  set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND ${VONDAL_OBJDUMP})
  file(REMOVE_RECURSE ${vondal_dll_links})
  file(MAKE_DIRECTORY ${vondal_dll_links})
  foreach(folder ${vondal_dll_folders})
    file(GLOB dlls \"\${folder}/*.dll\")
    foreach(dll IN LISTS dlls)
      get_filename_component(name \"\${dll}\" NAME)
      string(TOLOWER \"\${name}\" lower)
      if(NOT EXISTS \"${vondal_dll_links}/\${lower}\")
        file(CREATE_LINK \"\${dll}\" \"${vondal_dll_links}/\${lower}\" SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES \"\${root}/EmpCode.exe\" \"\${root}/empcode.com\" \"\${root}/make-demo-db.exe\"
    MODULES \"\${root}/dbexpfb.dll\" \"\${root}/fbclient.dll\" \"\${root}/platforms/qwindows.dll\"
            \"\${root}/styles/qwindowsvistastyle.dll\"
    DIRECTORIES ${vondal_dll_links}
    PRE_EXCLUDE_REGEXES \"^api-ms-\" \"^ext-ms-\"
    RESOLVED_DEPENDENCIES_VAR found
    UNRESOLVED_DEPENDENCIES_VAR system)
  foreach(name IN LISTS system)
    string(TOLOWER \"\${name}\" lower)
    if(NOT EXISTS \"${vondal_windows_dlls}/\${lower}\")
      message(FATAL_ERROR \"\${name} is imported but found neither in the build's folders nor among Windows' own\")
    endif()
  endforeach()
  foreach(link IN LISTS found)
    file(REAL_PATH \"\${link}\" dll)
    file(INSTALL \"\${dll}\" DESTINATION \"\${root}\")
  endforeach()
" COMPONENT window)
