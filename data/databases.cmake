# win31.adb, the shipped database, made from its text export data/win31.txt by
# encanter: the text is copied beside the programs under the database's base
# name and converted there, as a user's own export would be. libc.adb beside
# it where the C library's pages are installed (QUILL_LIBC_DATABASE).
#
# encanter's folder is added after this one, so the rule is made once the
# whole tree is read.
function(quill_add_shipped_databases)
  set(_source ${PROJECT_SOURCE_DIR}/data/win31.txt)
  set(_text ${QUILL_BIN_DIR}/win31.txt)
  set(_database ${QUILL_BIN_DIR}/win31.adb)
  add_custom_command(OUTPUT ${_database}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILL_BIN_DIR}
                     COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_text}
                     COMMAND ${CMAKE_COMMAND} -E env QUILLERY_DISPLAY=headless $<TARGET_FILE:encanter> ${_database}
                     DEPENDS ${_source} encanter
                     COMMENT "Building win31.adb from data/win31.txt"
                     VERBATIM)
  set(_made ${_database})
  # libc.adb, the C library's database, from the C library's own manual
  # pages where they are installed (manpages-dev), as a user makes it.
  if(QUILL_LIBC_DATABASE AND TARGET manimport)
    set(_libc ${QUILL_BIN_DIR}/libc.adb)
    add_custom_command(OUTPUT ${_libc}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILL_BIN_DIR}
                       COMMAND $<TARGET_FILE:manimport> -o ${QUILL_BIN_DIR}/libc.txt
                       COMMAND ${CMAKE_COMMAND} -E env QUILLERY_DISPLAY=headless $<TARGET_FILE:encanter> ${_libc}
                       DEPENDS manimport encanter
                       COMMENT "Building libc.adb from the C library's manual pages"
                       VERBATIM)
    list(APPEND _made ${_libc})
  endif()
  add_custom_target(quill_databases ALL DEPENDS ${_made})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL quill_add_shipped_databases)
