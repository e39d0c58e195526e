# The Windows build of zavro, made beside the native one.
#
# When the MinGW-w64 cross compiler is installed, the native build also
# cross-builds zavro.exe (with 8085.defs beside it) in <build>/windows, through
# cmake/mingw-w64.cmake, and writes <build>/windows/zavro-wine, which runs that
# zavro.exe under Wine with the arguments it is given.  The tests use it to run
# the end-to-end fixtures and the corpus programs with the Windows program.
#
# Results for the tests:
#   ZAVRO_WINDOWS_EXE      the path of zavro.exe (unset without the compiler)
#   ZAVRO_WINDOWS_ZIP      the zip of zavro.exe with its files (likewise)
#   ZAVRO_WINDOWS_RUNNER   the path of zavro-wine (unset without Wine)
#   ZAVRO_WINDOWS_MISSING  why the Windows tests cannot run (empty when they can)
#   ZAVRO_WINE_PREFIX      the Wine prefix of this build's test runs
option(ZAVRO_WINDOWS "Cross-build zavro.exe when MinGW-w64 is installed, and test it under Wine" ON)

set(ZAVRO_WINDOWS_MISSING "")
if(NOT ZAVRO_WINDOWS OR WIN32 OR CMAKE_CROSSCOMPILING)
  set(ZAVRO_WINDOWS_MISSING "the Windows build is turned off (ZAVRO_WINDOWS)")
  return()
endif()

find_program(ZAVRO_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
find_program(ZAVRO_WINE NAMES wine)
if(NOT ZAVRO_MINGW_CXX)
  set(ZAVRO_WINDOWS_MISSING "the MinGW-w64 compiler x86_64-w64-mingw32-g++-posix is not installed (Debian package g++-mingw-w64-x86-64-posix)")
  return()
endif()

include(ExternalProject)
set(ZAVRO_WINDOWS_DIR ${PROJECT_BINARY_DIR}/windows)
set(ZAVRO_WINDOWS_EXE ${ZAVRO_WINDOWS_DIR}/zavro.exe)
ExternalProject_Add(zavro_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${ZAVRO_WINDOWS_DIR}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake
             -DCMAKE_BUILD_TYPE=Release
             -DZAVRO_TESTS=OFF
             -DZAVRO_WERROR=${ZAVRO_WERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${ZAVRO_WINDOWS_EXE})

# The zip for Windows users (cmake/windows-zip.cmake).
set(ZAVRO_WINDOWS_ZIP ${PROJECT_BINARY_DIR}/zavro-${PROJECT_VERSION}-windows-x86_64.zip)
add_custom_target(zavro_windows_zip ALL
  COMMAND ${CMAKE_COMMAND} -DEXE=${ZAVRO_WINDOWS_EXE} -DSOURCE=${PROJECT_SOURCE_DIR} -DZIP=${ZAVRO_WINDOWS_ZIP}
          -P ${CMAKE_CURRENT_LIST_DIR}/windows-zip.cmake
  DEPENDS zavro_windows
  BYPRODUCTS ${ZAVRO_WINDOWS_ZIP}
  COMMENT "Packing ${ZAVRO_WINDOWS_ZIP}"
  VERBATIM)

if(NOT ZAVRO_WINE)
  set(ZAVRO_WINDOWS_MISSING "Wine is not installed (Debian packages wine and wine64)")
  return()
endif()
set(ZAVRO_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine-prefix)
set(ZAVRO_WINDOWS_RUNNER ${ZAVRO_WINDOWS_DIR}/zavro-wine)
configure_file(${CMAKE_CURRENT_LIST_DIR}/zavro-wine.in ${ZAVRO_WINDOWS_RUNNER} @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
