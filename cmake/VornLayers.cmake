# The layers of the house, read from what the compiler itself wrote about each object file it
# built (the dependency records Ninja keeps from the compiler's depfiles): no object of the
# folders above the toolchain includes a header of the three programs' folders, directly or
# through a toolchain header.
#
#   cmake -DBUILD_DIR=... -DNINJA=... -DROOT=... -DOBJECTS=<regex> -DLEAST=<n> -P VornLayers.cmake
#
# OBJECTS is a regular expression for the object files to hold to it (by their path in the
# build); LEAST the fewest of them that must be found, so that a build that checked none
# cannot pass.
execute_process(COMMAND ${NINJA} -C ${BUILD_DIR} -t deps OUTPUT_VARIABLE deps RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "ninja -t deps failed in ${BUILD_DIR}")
endif()
string(REPLACE "\n" ";" lines "${deps}")
set(object "")
set(checked 0)
set(crossings "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ ].*): #deps")
    set(object "${CMAKE_MATCH_1}")
    if(object MATCHES "${OBJECTS}")
      math(EXPR checked "${checked} + 1")
      set(watching ON)
    else()
      set(watching OFF)
    endif()
  elseif(watching AND line MATCHES "^ +(.*)$")
    set(header "${CMAKE_MATCH_1}")
    foreach(program compiler assembler simulator)
      if(header MATCHES "^${ROOT}/${program}/")
        list(APPEND crossings "${object} includes ${header}")
      endif()
    endforeach()
  endif()
endforeach()
if(checked LESS LEAST)
  message(FATAL_ERROR "only ${checked} object files matched ${OBJECTS}: build first (at least ${LEAST} expected)")
endif()
if(crossings)
  list(JOIN crossings "\n  " text)
  message(FATAL_ERROR "a layer is crossed:\n  ${text}")
endif()
message(STATUS "${checked} object files include no header of the three programs")
