# Read by cpack before it makes a package: the Debian package's Depends line
# from dpkg-shlibdeps over the shipped programs and libraries as the build
# made them. Our own libraries (beside them, found through $ORIGIN) belong to
# the package and give no dependency.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
  find_program(QUILL_SHLIBDEPS dpkg-shlibdeps)
  if(NOT QUILL_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing (package dpkg-dev), so the package's dependencies cannot be found")
  endif()
  # dpkg-shlibdeps wants to run where a debian/control is.
  set(_work ${CPACK_QUILL_WORK_DIR})
  file(MAKE_DIRECTORY ${_work}/debian)
  file(WRITE ${_work}/debian/control "")
  execute_process(COMMAND ${QUILL_SHLIBDEPS} -l${CPACK_QUILL_BIN_DIR} --ignore-missing-info -O ${CPACK_QUILL_BINARIES}
                  WORKING_DIRECTORY ${_work}
                  OUTPUT_VARIABLE _found
                  ERROR_VARIABLE _errors
                  RESULT_VARIABLE _status)
  if(NOT _status EQUAL 0 OR NOT _found MATCHES "shlibs:Depends=([^\n]*)")
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${_errors}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
