# Helpers that register the project's tests with CTest. Every test gets a label, which says
# what kind of test it is (ctest -L docs runs the guides' samples alone), and a timeout, so
# that a fault that makes a program hang fails its test instead of stalling the suite.
#   unit      GoogleTest programs that link a program's library
#   cli       a built program run as a user runs it
#   examples  the example programs
#   docs      the guides' samples
#   limits    the built programs at and past their limits
# A folder sets VORN_TEST_LABEL for the tests it registers; cli is the default for the
# helpers that run a built program, unit for vorn_unit_test.
set(VORN_TEST_TIMEOUT 120)

# The label of the tests the current folder registers: its VORN_TEST_LABEL, or `fallback`.
function(_vorn_label fallback out_var)
  if(DEFINED VORN_TEST_LABEL)
    set(${out_var} ${VORN_TEST_LABEL} PARENT_SCOPE)
  else()
    set(${out_var} ${fallback} PARENT_SCOPE)
  endif()
endfunction()

# Gives a test registered with add_test its label and timeout.
function(_vorn_test_properties name fallback)
  _vorn_label(${fallback} label)
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${VORN_TEST_TIMEOUT})
endfunction()

# vorn_unit_test(name source... [LIBS lib...])
# A GoogleTest program; every TEST in it becomes a CTest test of its own.
function(vorn_unit_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS")
  add_executable(${name} ${arg_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  _vorn_label(unit label)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label} TIMEOUT ${VORN_TEST_TIMEOUT})
endfunction()

# vorn_cli_test(NAME name PROGRAM target STDOUT expected-file
#               [STATUS n] [INPUTS file...] [ARGS arg...]
#               [FILES produced=expected-file...] [ABSENT produced...])
# Runs a built program in a fresh scratch folder holding copies of INPUTS and compares
# its standard output byte for byte, its exit status, and the files it wrote. Standard
# error must stay empty.
function(vorn_cli_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;PROGRAM;STDOUT;STATUS" "INPUTS;ARGS;FILES;ABSENT")
  if(NOT DEFINED arg_STATUS)
    set(arg_STATUS 0)
  endif()
  list(JOIN arg_INPUTS "|" inputs)
  list(JOIN arg_FILES "|" files)
  list(JOIN arg_ABSENT "|" absent)
  add_test(NAME ${arg_NAME}
    COMMAND ${CMAKE_COMMAND}
      -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/scratch/${arg_NAME}
      -DINPUTS=${inputs}
      -DEXPECT_STDOUT=${arg_STDOUT}
      -DEXPECT_STATUS=${arg_STATUS}
      -DEXPECT_FILES=${files}
      -DEXPECT_ABSENT=${absent}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_cli.cmake
      -- $<TARGET_FILE:${arg_PROGRAM}> ${arg_ARGS})
  _vorn_test_properties(${arg_NAME} cli)
endfunction()

# vorn_run_test(NAME name SOURCE file STDOUT expected-file [STATUS n] [ASM expected-file])
# The toolchain on one program: a source is compiled into <base>.s (an assembly file
# <base>.s enters here), vornax assembles it, vornsim runs <base>.obj, and what vornsim
# printed (and, with ASM, the assembly text) is compared byte for byte. compile and vornax
# must succeed silently.
function(vorn_run_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SOURCE;STDOUT;STATUS;ASM" "")
  if(NOT DEFINED arg_STATUS)
    set(arg_STATUS 0)
  endif()
  set(compile_arg)
  if(NOT arg_SOURCE MATCHES "\\.s$")
    set(compile_arg -DCOMPILE=$<TARGET_FILE:compile>)
  endif()
  add_test(NAME ${arg_NAME}
    COMMAND ${CMAKE_COMMAND}
      -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/scratch/${arg_NAME}
      -DSOURCE=${arg_SOURCE}
      -DEXPECT_STDOUT=${arg_STDOUT}
      -DEXPECT_STATUS=${arg_STATUS}
      -DEXPECT_ASM=${arg_ASM}
      ${compile_arg}
      -DVORNAX=$<TARGET_FILE:vornax>
      -DVORNSIM=$<TARGET_FILE:vornsim>
      -P ${PROJECT_SOURCE_DIR}/cmake/check_run.cmake)
  _vorn_test_properties(${arg_NAME} cli)
endfunction()

# vorn_full_test(NAME name PROGRAM target [INPUTS file...] [ARGS arg...])
# Runs a program whose standard output is the full device, which refuses every write: the
# run must fail with an error status (not succeed, not crash) and write nothing elsewhere.
function(vorn_full_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;PROGRAM" "INPUTS;ARGS")
  list(JOIN arg_INPUTS "|" inputs)
  add_test(NAME ${arg_NAME}
    COMMAND ${CMAKE_COMMAND}
      -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/scratch/${arg_NAME}
      -DINPUTS=${inputs}
      -P ${PROJECT_SOURCE_DIR}/cmake/check_full.cmake
      -- $<TARGET_FILE:${arg_PROGRAM}> ${arg_ARGS})
  _vorn_test_properties(${arg_NAME} cli)
endfunction()
