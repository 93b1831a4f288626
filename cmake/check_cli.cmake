# Process-level check of one program run; see vorn_cli_test in VornTesting.cmake.
# The command follows "--" on the cmake command line.
include(${CMAKE_CURRENT_LIST_DIR}/check_common.cmake)

command_after_dashes(cmd)
fresh_scratch()
copy_inputs()

run_step(program status ${cmd})
expect_status(program "${status}" "${EXPECT_STATUS}")
expect_same_file("${SCRATCH}/program.stdout" "${EXPECT_STDOUT}" "standard output")

string(REPLACE "|" ";" files "${EXPECT_FILES}")
foreach(pair IN LISTS files)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 produced)
  list(GET pair 1 expected)
  if(NOT EXISTS "${SCRATCH}/${produced}")
    message(FATAL_ERROR "the program did not write ${produced}")
  endif()
  expect_same_file("${SCRATCH}/${produced}" "${expected}" "${produced}")
endforeach()

string(REPLACE "|" ";" absent "${EXPECT_ABSENT}")
foreach(name IN LISTS absent)
  if(EXISTS "${SCRATCH}/${name}")
    message(FATAL_ERROR "the program left ${name} behind")
  endif()
endforeach()
