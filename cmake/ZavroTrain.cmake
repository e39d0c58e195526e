# The training runs of the profile-guided build (cmake/ZavroProfile.cmake):
# the instrumented zavro assembles every example program with listing and
# HEX, without the listing, and with binary and S-record output.
#
#   cmake -DZAVRO=<program> -DEXAMPLES=<folder> -DWORK=<scratch folder> -P ZavroTrain.cmake
foreach(var ZAVRO EXAMPLES WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ZavroTrain.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(COPY ${EXAMPLES}/ DESTINATION ${WORK})
file(GLOB programs RELATIVE ${WORK} ${WORK}/*.a85)
if(NOT programs)
  message(FATAL_ERROR "no example programs in ${EXAMPLES}")
endif()
foreach(program IN LISTS programs)
  foreach(options IN ITEMS "" "-l" "-b" "-m")
    # Some examples stop at an error on purpose; only a failure to run counts.
    execute_process(COMMAND ${ZAVRO} ${program} ${options}
                    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(NOT result MATCHES "^[0-9]+$")
      message(FATAL_ERROR "training run failed: zavro ${program} ${options}: ${result}")
    endif()
  endforeach()
endforeach()
