# Installing the system for every user, over the same file set as setup:
#
#   cmake --install build --prefix DIR
#     DIR/lib/quillery/     every program, shared library and data file of the
#                           file table, together, as the programs find their
#                           files beside themselves
#     DIR/bin/              links to the programs a user runs from a shell
#     DIR/share/            manual pages (from man/), the menu entry, the icon,
#                           the documentation
#     DIR/etc/xdg/autostart the hook tool at every login (/etc for the /usr prefix)
#   cpack -G DEB           the same tree as a Debian package (prefix /usr)
#
# Per-user files (settings, the tutor's state, the user's databases) are then
# kept in $XDG_CONFIG_HOME/quillery/ and $XDG_DATA_HOME/quillery/, since the
# program's folder is not writable.
set(QUILL_INSTALL_DIR lib/quillery)

# The directories whose targets ship.
set(_quill_shipping_folders platform src data encanter decanter adbtool quilldex hotclaw hook unhook quillhelp quill-lsp)

function(_quill_folder_targets folder out)
  set(found "")
  get_property(dirs DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  list(APPEND found ${targets})
  foreach(dir ${dirs})
    _quill_folder_targets(${dir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quill_install_rules)
  get_property(table GLOBAL PROPERTY QUILL_FILE_TABLE)
  get_property(sources GLOBAL PROPERTY QUILL_FILE_SOURCES)
  set(installed_targets "")
  set(links "")
  foreach(line ${table})
    string(REPLACE "|" ";" fields ${line})
    list(GET fields 0 name)
    list(GET fields 1 overwrite)
    list(GET fields 2 kind)
    list(GET fields 3 link)
    if(kind STREQUAL "program")
      install(TARGETS ${name} RUNTIME DESTINATION ${QUILL_INSTALL_DIR})
      list(APPEND installed_targets ${name})
      if(link)
        list(APPEND links ${name})
      endif()
    elseif(kind STREQUAL "data")
      set(source ${QUILL_BIN_DIR}/${name})
      foreach(pair ${sources})
        if(pair MATCHES "^${name}=(.*)$")
          set(source ${CMAKE_MATCH_1})
        endif()
      endforeach()
      if(NOT overwrite)
        # A database the user may have written into is put there only when
        # it is missing, never over the user's own edits.
        install(CODE "
          set(_to \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${QUILL_INSTALL_DIR}/${name}\")
          if(EXISTS \"${source}\" AND NOT EXISTS \"\${_to}\")
            file(INSTALL \"${source}\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${QUILL_INSTALL_DIR}\"
                 PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
          elseif(EXISTS \"\${_to}\")
            message(STATUS \"Kept: \${_to}\")
          endif()
        ")
        continue()
      endif()
      # Data the build does not make yet (the help file) is left out quietly.
      install(FILES ${source} DESTINATION ${QUILL_INSTALL_DIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
              WORLD_READ OPTIONAL)
    endif()
  endforeach()

  # Every shared library the shipped programs are built with goes beside
  # them (the platform library among them), found there through $ORIGIN.
  foreach(folder ${_quill_shipping_folders})
    _quill_folder_targets(${PROJECT_SOURCE_DIR}/${folder} targets)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        # Not executable, whatever the platform's CMake defaults to: the
        # file table says so, and lintian counts an executable one an error.
        install(TARGETS ${target} LIBRARY DESTINATION ${QUILL_INSTALL_DIR}
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        list(APPEND installed_targets ${target})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES installed_targets)
  foreach(target ${installed_targets})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endforeach()
  set_property(GLOBAL PROPERTY QUILL_INSTALLED_TARGETS "${installed_targets}")
  add_dependencies(setup_install_tests ${installed_targets} quill_data quill_changelog quill_databases)

  # Relative links, so the tree works wherever DESTDIR or the prefix puts it.
  install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    file(MAKE_DIRECTORY \"\${root}/bin\")
    foreach(name ${links})
      file(CREATE_LINK \"../${QUILL_INSTALL_DIR}/\${name}\" \"\${root}/bin/\${name}\" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${root}/bin/\${name}\")
    endforeach()
    # The system's own settings live in /etc, not /usr/etc, for a /usr prefix.
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(etc \"\$ENV{DESTDIR}/etc\")
    else()
      set(etc \"\${root}/etc\")
    endif()
    file(WRITE \"\${etc}/xdg/autostart/quillery-hook.desktop\"
      \"[Desktop Entry]\\nType=Application\\nName=Quillery Set Hook\\nExec=\${CMAKE_INSTALL_PREFIX}/${QUILL_INSTALL_DIR}/hook\\nTerminal=false\\nNoDisplay=true\\n\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${etc}/xdg/autostart/quillery-hook.desktop\")
  ")

  install(FILES ${PROJECT_SOURCE_DIR}/setup/quillery.desktop DESTINATION share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/setup/quillery.svg DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/setup/copyright DESTINATION share/doc/quillery)
  set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
                     COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/setup/changelog > ${changelog}
                     DEPENDS ${PROJECT_SOURCE_DIR}/setup/changelog
                     COMMENT "Compressing the package's change log")
  add_custom_target(quill_changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION share/doc/quillery)

  # Manual pages: man/NAME.SECTION, compressed as Debian wants them.
  file(GLOB pages ${PROJECT_SOURCE_DIR}/man/*.[1-9])
  foreach(page ${pages})
    get_filename_component(page_name ${page} NAME)
    string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${page_name})
    set(packed ${PROJECT_BINARY_DIR}/man/${page_name}.gz)
    add_custom_command(OUTPUT ${packed}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
                       COMMAND gzip -9nc ${page} > ${packed}
                       DEPENDS ${page}
                       COMMENT "Compressing the manual page ${page_name}")
    list(APPEND packed_pages ${packed})
    install(FILES ${packed} DESTINATION share/man/man${section})
  endforeach()
  if(packed_pages)
    add_custom_target(quill_manual_pages ALL DEPENDS ${packed_pages})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quill_install_rules)

# The Debian package.
set(CPACK_PACKAGE_NAME quillery)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillery developers")
set(CPACK_PACKAGE_CONTACT "Quillery developers <quillery@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer's assistant that builds API calls from a hot key")
set(CPACK_PACKAGE_DESCRIPTION
    "From a hot key pressed in any editor, Quillery lists the API functions its\n database describes, shows one with its arguments, builds a call slot by\n slot and types it into the editor. It ships a database of the classic\n Windows API and converters between databases and their text export.")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are found by dpkg-shlibdeps at packaging time, in
# cmake/QuillPackageDepends.cmake: left to CPack, its search would also see
# our libraries in /usr/lib/quillery and add ldconfig calls to the
# maintainer scripts, which do nothing for a private folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
get_property(_table GLOBAL PROPERTY QUILL_FILE_TABLE)
set(CPACK_QUILL_BINARIES "")
foreach(_line ${_table})
  string(REPLACE "|" ";" _fields ${_line})
  list(GET _fields 0 _name)
  list(GET _fields 2 _kind)
  if(_kind STREQUAL "program" OR _kind STREQUAL "library")
    list(APPEND CPACK_QUILL_BINARIES ${QUILL_BIN_DIR}/${_name})
  endif()
endforeach()
set(CPACK_QUILL_BIN_DIR ${QUILL_BIN_DIR})
set(CPACK_QUILL_WORK_DIR ${PROJECT_BINARY_DIR}/package-depends)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/QuillPackageDepends.cmake)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillery.invalid/")
# The hook tool's autostart entry is a file of /etc: the user's changes to it
# must survive an upgrade, so it is a conffile.
file(WRITE ${PROJECT_BINARY_DIR}/debian/conffiles "/etc/xdg/autostart/quillery-hook.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/debian/conffiles)
include(CPack)
