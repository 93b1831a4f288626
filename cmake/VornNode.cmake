# The page's npm packages, exactly as web/package-lock.json has them, installed into
# web/node_modules by `npm ci` when it is missing or older than the lock file (npm ci
# writes node_modules/.package-lock.json last). The web build bundles the page with them;
# the browser tests of the native build drive Chromium with them.
#
# vorn_node_modules(target): a target that is built with ALL and makes sure of them.
function(vorn_node_modules target)
  find_program(VORN_NPM npm HINTS /usr/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  get_filename_component(web "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../web" ABSOLUTE)
  add_custom_command(OUTPUT ${web}/node_modules/.package-lock.json
    COMMAND ${VORN_NPM} ci --no-audit --no-fund --loglevel=error
    DEPENDS ${web}/package.json ${web}/package-lock.json
    WORKING_DIRECTORY ${web}
    COMMENT "npm ci: the page's packages from web/package-lock.json")
  add_custom_target(${target} ALL DEPENDS ${web}/node_modules/.package-lock.json)
endfunction()
