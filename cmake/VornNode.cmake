# The page's npm packages, exactly as web/package-lock.json has them, installed into
# web/node_modules by `npm ci` when the build is configured and they are missing or older
# than the lock file (npm ci writes node_modules/.package-lock.json last). Done once for the
# source tree, however many build folders share it; configuring again after the lock file
# changes installs them again. The web build bundles the page with them; the browser tests
# of the native build drive Chromium with them.
#
# vorn_node_modules(): makes sure of them.
function(vorn_node_modules)
  find_program(VORN_NPM npm HINTS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(web "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../web" ABSOLUTE)
  set(installed ${web}/node_modules/.package-lock.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web}/package.json ${web}/package-lock.json)
  if(EXISTS ${installed} AND NOT ${web}/package-lock.json IS_NEWER_THAN ${installed})
    return()
  endif()
  message(STATUS "npm ci: the page's packages from web/package-lock.json")
  execute_process(COMMAND ${VORN_NPM} ci --no-audit --no-fund --loglevel=error
    WORKING_DIRECTORY ${web} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "npm ci failed in ${web}: the page's packages are needed for the build and the tests")
  endif()
endfunction()
