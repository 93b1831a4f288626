# Neovim as the language server's client: runs tests/lsp/nvim.lua headless on the program of
# docs/editors.md and compares what it saw with the transcript that guide shows.
#
#   cmake -DNVIM=... -DVORN=... -DROOT=... -DWORK=... -P nvim.cmake
file(READ ${ROOT}/docs/editors.md guide)
# The guide's program is the first block marked vn, its transcript the block after the marker.
string(REGEX MATCH "```vn typo.vn\n([^`]*)```" found "${guide}")
if(NOT found)
  message(FATAL_ERROR "docs/editors.md has no block ```vn typo.vn")
endif()
set(program "${CMAKE_MATCH_1}")
string(REGEX MATCH "<!-- the Neovim session -->\n```text\n([^`]*)```" found "${guide}")
if(NOT found)
  message(FATAL_ERROR "docs/editors.md has no transcript after <!-- the Neovim session -->")
endif()
set(expected "${CMAKE_MATCH_1}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/typo.vn "${program}")
set(ENV{VORN} ${VORN})
set(ENV{PROGRAM} ${WORK}/typo.vn)
set(ENV{TRANSCRIPT} ${WORK}/transcript)
set(ENV{HOME} ${WORK})
execute_process(COMMAND ${NVIM} --headless -u NONE -i NONE -n -c "luafile ${ROOT}/tests/lsp/nvim.lua"
  WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
file(READ ${WORK}/transcript got)
if(NOT status EQUAL 0 OR NOT got STREQUAL expected)
  message(FATAL_ERROR "nvim ended with ${status}\nexpected:\n${expected}\ngot:\n${got}\n${out}${err}")
endif()
message(STATUS "the Neovim session is the guide's")
