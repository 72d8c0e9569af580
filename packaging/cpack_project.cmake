# Read by cpack for each generator. Without dpkg-shlibdeps CPack would quietly build a package
# that declares no dependencies at all.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QUARVEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT QUARVEL_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps (Debian package dpkg-dev) is needed to work out the package's dependencies.")
  endif()
endif()
