# Installation and packages: what `cmake --install` puts where, and the
# .tar.gz and .deb that `cmake --build build --target package` makes from it.
# The version comes from project() alone; the manual page and the packages
# take it from there.

include(GNUInstallDirs)

# Optimised builds get the usual hardening of a distribution build: checked
# forms of the C library's buffer functions where sizes are known, and the
# whole symbol table bound at start so that it can be made read-only. The
# sanitizer and fuzzing builds have their own checks and go without.
if(NOT ZEV_SANITIZE AND NOT ZEV_FUZZ)
  set(zev_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  target_compile_options(zevcore PUBLIC "$<${zev_optimised}:-U_FORTIFY_SOURCE>"
                                        "$<${zev_optimised}:-D_FORTIFY_SOURCE=2>")
  target_link_options(zev PRIVATE "LINKER:-z,relro" "LINKER:-z,now")
endif()

set(ZEV_RELEASE_DATE "2026-12-24")
set(ZEV_RELEASE_DATE_RFC2822 "Thu, 24 Dec 2026 00:30:00 +0000")
set(ZEV_MAINTAINER "The ZEV developers <zev@example.org>" CACHE STRING
    "Maintainer named in the Debian package and its changelog")

find_program(ZEV_GZIP gzip REQUIRED)

# The manual page gets the version and date filled in, then is compressed the
# way Debian ships manual pages (-n: no name or time stamp, so the bytes do
# not depend on when they were built).
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/zev.1 ${CMAKE_CURRENT_BINARY_DIR}/zev.1 @ONLY)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zev.1.gz
  COMMAND ${ZEV_GZIP} -9nf -k ${CMAKE_CURRENT_BINARY_DIR}/zev.1
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zev.1
  COMMENT "Compressing the manual page")
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND ${ZEV_GZIP} -9nf -k ${CMAKE_CURRENT_BINARY_DIR}/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(zev_docs ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/zev.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)

install(TARGETS zev RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the packages) also drops the compiler's notes, which
# plain strip keeps.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zev\"
                    RESULT_VARIABLE zev_strip_result)
    if(NOT zev_strip_result EQUAL 0)
      message(FATAL_ERROR \"strip of zev failed: \${zev_strip_result}\")
    endif()
  endif()")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zev.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/bash-completion/zev
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
              ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME zev)
set(CPACK_PACKAGE_VENDOR "the ZEV developers")
set(CPACK_PACKAGE_CONTACT "${ZEV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "filter for plain text files, one of twenty options a run")
set(CPACK_PACKAGE_DESCRIPTION
  "ZEV reads one text file, applies one of twenty options named by a letter\n\
and writes the result to another: lower, upper or capitalised case, reversed\n\
or inverted lines, flush right, extended or chopped lines with word wrap,\n\
left margin pulled flush, centred lines, empty lines removed, line ends\n\
trimmed, runs of spaces collapsed, line numbers, Soundex codes, WordStar\n\
conversion both ways, line and word totals, a character frequency report, a\n\
sorted word list and sorted lines. It runs from the command line or from a\n\
full-screen menu.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
# The .deb's dependencies are read off the binary by dpkg-shlibdeps; without
# it the package would claim none, so then only the archive is made.
find_program(ZEV_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZEV_DPKG_SHLIBDEPS)
  set(CPACK_GENERATOR "TGZ;DEB")
else()
  message(WARNING "dpkg-shlibdeps (Debian package dpkg-dev) not found: "
                  "the package target makes the .tar.gz only")
  set(CPACK_GENERATOR "TGZ")
endif()
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross build names the architecture it builds for (its toolchain file
# does); a native one takes dpkg's.
if(ZEV_DEB_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${ZEV_DEB_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
