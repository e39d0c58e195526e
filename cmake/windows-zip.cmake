# Packs the Windows build into one zip for Windows users:
#
#   cmake -DEXE=<zavro.exe> -DSOURCE=<repository> -DZIP=<file.zip> -P cmake/windows-zip.cmake
#
# The zip holds one folder, zavro-<version>-windows-x86_64\, with zavro.exe
# and 8085.defs side by side (the program finds its instruction set beside
# itself) and the README, the licence and the manual (its chapters joined)
# as text files with CR LF line ends, named so that Windows opens them.  The native build runs
# this as its zavro_windows_zip target (cmake/windows.cmake).
foreach(var EXE SOURCE ZIP)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows-zip.cmake: ${var} is not set")
  endif()
endforeach()

get_filename_component(zip_name ${ZIP} NAME)
string(REGEX REPLACE "\\.zip$" "" zip_name ${zip_name})
get_filename_component(zip_dir ${ZIP} DIRECTORY)
set(stage ${zip_dir}/${zip_name}.stage)
set(top ${stage}/${zip_name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${top})

file(COPY ${EXE} ${SOURCE}/data/8085.defs DESTINATION ${top})

# text_file(SOURCE NAME): SOURCE copied as NAME with CR LF line ends.
function(text_file source name)
  if(NOT EXISTS ${source})
    message(WARNING "windows-zip.cmake: ${source} is missing; the zip has no ${name}")
    return()
  endif()
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${top}/${name} "${text}")
endfunction()
text_file(${SOURCE}/README.md README.txt)
text_file(${SOURCE}/LICENSE LICENSE.txt)
# The manual: its contents page, then its chapters in order, as one text.
if(EXISTS ${SOURCE}/docs/manual.md)
  file(GLOB chapters ${SOURCE}/docs/manual/*.md)
  list(SORT chapters)
  set(manual ${stage}/manual.md)
  file(READ ${SOURCE}/docs/manual.md text)
  file(WRITE ${manual} "${text}")
  foreach(chapter IN LISTS chapters)
    file(READ ${chapter} text)
    file(APPEND ${manual} "\n\n${text}")
  endforeach()
  text_file(${manual} MANUAL.txt)
  file(REMOVE ${manual})
else()
  message(WARNING "windows-zip.cmake: docs/manual.md is missing; the zip has no MANUAL.txt")
endif()

# The same bytes for the same files: fixed time stamps, names in order.
file(GLOB_RECURSE members RELATIVE ${stage} ${top}/*)
list(SORT members)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${ZIP} --format=zip "--mtime=2000-01-01 00:00:00Z"
                        ${members}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${stage})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "windows-zip.cmake: cmake -E tar failed (${rc})")
endif()
