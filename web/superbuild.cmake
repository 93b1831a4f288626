# Included at the top-level project() by the web preset (CMAKE_PROJECT_TOP_LEVEL_INCLUDES).
# The top-level project then builds the three programs natively, as always, while web/ is
# built as a project of its own with the Emscripten toolchain, and the browser tests are
# registered with CTest, held against the natively built vorn.
include(ExternalProject)

set(VORN_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "The page's folder: index.html and what it loads")
set(VORN_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "Emscripten's CMake toolchain file")
# emcc runs node, which finds the packages Debian keeps for emcc only through NODE_PATH.
set(VORN_EMCC_NODE_PATH /usr/share/nodejs CACHE PATH "NODE_PATH for emcc's own JavaScript modules")
find_program(VORN_NODE node HINTS /usr/bin REQUIRED)

set(vorn_env ${CMAKE_COMMAND} -E env NODE_PATH=${VORN_EMCC_NODE_PATH})
ExternalProject_Add(studio
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/wasm
  CONFIGURE_COMMAND ${vorn_env} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=${VORN_EMSCRIPTEN_TOOLCHAIN} -DCMAKE_BUILD_TYPE=Release -DVORN_WEB_OUT=${VORN_WEB_OUT}
    -DVORN_WERROR=${VORN_WERROR}
  BUILD_COMMAND ${vorn_env} ${CMAKE_COMMAND} --build <BINARY_DIR>
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

enable_testing()
get_filename_component(vorn_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
add_test(NAME studio.browser
  COMMAND ${VORN_NODE} ${CMAKE_CURRENT_LIST_DIR}/test/run.mjs ${VORN_WEB_OUT}
    --examples ${vorn_root}/examples --vorn $<TARGET_FILE:vorn> --out ${CMAKE_BINARY_DIR}/test-output)
set_tests_properties(studio.browser PROPERTIES LABELS browser TIMEOUT 600)
# The binding includes no header of the three programs, as the compiler's dependency records
# of the WebAssembly build tell.
find_program(VORN_NINJA ninja REQUIRED)
add_test(NAME studio.layers
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}/wasm -DNINJA=${VORN_NINJA} -DROOT=${vorn_root}
    "-DOBJECTS=binding\\.cpp\\.o$" -DLEAST=1 -P ${vorn_root}/cmake/VornLayers.cmake)
set_tests_properties(studio.layers PROPERTIES LABELS browser TIMEOUT 60)
