# Shared pieces of the process-level test drivers.

# Fails unless two files hold the same bytes; shows both on a mismatch.
function(expect_same_file actual expected what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${actual}" "${expected}"
                  RESULT_VARIABLE differ)
  if(differ)
    file(READ "${actual}" got)
    file(READ "${expected}" want)
    message(FATAL_ERROR "${what} differs from ${expected}\n--- expected\n${want}\n--- got\n${got}\n---")
  endif()
endfunction()

# Runs a command in the scratch folder; its output lands in <tag>.stdout and <tag>.stderr.
function(run_step tag status_var)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${SCRATCH}"
                  OUTPUT_FILE "${SCRATCH}/${tag}.stdout" ERROR_FILE "${SCRATCH}/${tag}.stderr"
                  RESULT_VARIABLE rc)
  set(${status_var} "${rc}" PARENT_SCOPE)
  file(READ "${SCRATCH}/${tag}.stderr" err)
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${tag} wrote to standard error:\n${err}")
  endif()
endfunction()

# Fails unless a step ended with the expected status.
function(expect_status tag got want)
  if(NOT got STREQUAL want)
    file(READ "${SCRATCH}/${tag}.stdout" out)
    message(FATAL_ERROR "${tag} ended with status ${got}, expected ${want}; its output:\n${out}")
  endif()
endfunction()

function(fresh_scratch)
  file(REMOVE_RECURSE "${SCRATCH}")
  file(MAKE_DIRECTORY "${SCRATCH}")
endfunction()

# The command that follows "--" on the cmake command line.
macro(command_after_dashes var)
  set(${var})
  set(_seen_dashes FALSE)
  math(EXPR _last "${CMAKE_ARGC} - 1")
  foreach(_i RANGE ${_last})
    if(_seen_dashes)
      list(APPEND ${var} "${CMAKE_ARGV${_i}}")
    elseif(CMAKE_ARGV${_i} STREQUAL "--")
      set(_seen_dashes TRUE)
    endif()
  endforeach()
endmacro()

# Copies the "|"-separated INPUTS into the scratch folder.
function(copy_inputs)
  string(REPLACE "|" ";" inputs "${INPUTS}")
  foreach(f IN LISTS inputs)
    file(COPY "${f}" DESTINATION "${SCRATCH}")
  endforeach()
endfunction()
