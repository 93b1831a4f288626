# The whole toolchain on one source program; see vorn_run_test in VornTesting.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/check_common.cmake)

fresh_scratch()
get_filename_component(base "${SOURCE}" NAME_WE)
get_filename_component(srcname "${SOURCE}" NAME)
file(COPY "${SOURCE}" DESTINATION "${SCRATCH}")

if(srcname MATCHES "\\.s$")
  # Assembly text enters at the second step.
else()
  run_step(compile status "${COMPILE}" "${srcname}")
  expect_status(compile "${status}" 0)
  file(RENAME "${SCRATCH}/compile.stdout" "${SCRATCH}/${base}.s")
  if(EXPECT_ASM)
    expect_same_file("${SCRATCH}/${base}.s" "${EXPECT_ASM}" "the assembly text")
  endif()
endif()

run_step(vornax status "${VORNAX}" "${base}.s")
expect_status(vornax "${status}" 0)
file(READ "${SCRATCH}/vornax.stdout" out)
if(NOT out STREQUAL "")
  message(FATAL_ERROR "vornax printed:\n${out}")
endif()

run_step(vornsim status "${VORNSIM}" "${base}.obj")
expect_status(vornsim "${status}" "${EXPECT_STATUS}")
expect_same_file("${SCRATCH}/vornsim.stdout" "${EXPECT_STDOUT}" "the program's output")
