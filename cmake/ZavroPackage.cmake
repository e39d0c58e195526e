# The Debian package, built from the install rules of ZavroInstall.cmake:
#
#   cpack -G DEB            (in the build tree; writes zavro_<version>_<arch>.deb)
#
# The programs are stripped and installed below /usr; the dependencies are
# computed by dpkg-shlibdeps (from dpkg-dev).

set(ZAVRO_PACKAGE_MAINTAINER "the zavro authors <zavro@example.org>" CACHE STRING
    "Maintainer field of the Debian package (name <address>)")

set(CPACK_PACKAGE_NAME zavro)
set(CPACK_PACKAGE_VENDOR "the zavro authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZAVRO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-pass macro cross-assembler for the Intel 8080 and 8085")
# One paragraph, in lines that fit the control file's width.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "zavro turns one 8080 or 8085 assembly source file, with the files it"
  "includes, into a listing and an object file: Intel HEX, a flat binary"
  "image or Motorola S-records. It offers labels and forward references,"
  "C-like expressions, ten segments, data and symbol directives, conditional"
  "assembly, text substitution, macros with parameters and include files."
  "The instruction set is read from a plain definition file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
