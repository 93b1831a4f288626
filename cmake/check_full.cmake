# A program run with its standard output on the full device; see vorn_full_test.
include(${CMAKE_CURRENT_LIST_DIR}/check_common.cmake)

command_after_dashes(cmd)
fresh_scratch()
copy_inputs()

execute_process(COMMAND ${cmd} WORKING_DIRECTORY "${SCRATCH}"
                OUTPUT_FILE /dev/full ERROR_FILE "${SCRATCH}/stderr" RESULT_VARIABLE rc)
if(NOT rc MATCHES "^[0-9]+$")
  message(FATAL_ERROR "the program crashed on the full device: ${rc}")
endif()
if(rc EQUAL 0)
  message(FATAL_ERROR "the program reported success although none of its output was written")
endif()
file(READ "${SCRATCH}/stderr" err)
if(NOT err STREQUAL "")
  message(FATAL_ERROR "the program wrote to standard error:\n${err}")
endif()
