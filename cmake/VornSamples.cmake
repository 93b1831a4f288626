# The sample programs of a guide, each a test of its own.
#
# vorn_guide_samples(NAME prefix GUIDE file.md)
# Reads the guide when the project is configured (and again whenever the guide changes)
# and registers one test for every fenced block marked `vn` (a program in the language) or
# `s` (assembly text, which enters at vornax), named for the heading it stands under and its
# place among that heading's samples: <prefix>.<heading>.<n>, the heading in lower case with
# every run of other characters than letters and digits made one "-" and a chapter number in
# front left out. Editing the guide elsewhere leaves the name as it is. The blocks that
# follow a sample, up to the next one, say what must happen to it:
#   `output`  exactly one of these two: the program compiles, assembles and runs, and
#   `error`   vornsim prints this after its first line ("load <name>.obj"); or compile
#             (vornax, for assembly text) refuses the program and these are the last
#             lines it prints;
#   `asm`     any number of these: lines that compile writes for the program, one after
#             another and unchanged;
#   `obj`     the object file vornax writes for the program, exactly.
# Other fenced blocks are left alone. A guide whose blocks break these rules (an `output`
# or `error` block without a sample, a sample with neither or both, a fence left open, no
# sample at all) fails the test <prefix>.blocks, which names the line.

set(VORN_SAMPLE_DRIVER ${CMAKE_CURRENT_LIST_DIR}/check_sample.cmake)
set(VORN_BLOCKS_DRIVER ${CMAKE_CURRENT_LIST_DIR}/check_blocks.cmake)

# CMake lists split at ";" and treat brackets and backslashes specially; the guide's lines
# hold all of them. They travel through the line list as stand-ins.
# Replaces, in order, each text given after out_var by the one that follows it. The texts
# are read one argument at a time, since a list would split the ";".
function(_vorn_replace text out_var)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 2 ${last} 2)
    math(EXPR j "${i} + 1")
    string(REPLACE "${ARGV${i}}" "${ARGV${j}}" text "${text}")
  endforeach()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(_vorn_protect text out_var)
  _vorn_replace("${text}" text "\\" "@vorn-backslash@" ";" "@vorn-semicolon@" "[" "@vorn-lbracket@" "]" "@vorn-rbracket@")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(_vorn_restore text out_var)
  _vorn_replace("${text}" text "@vorn-rbracket@" "]" "@vorn-lbracket@" "[" "@vorn-semicolon@" ";" "@vorn-backslash@" "\\")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The name part of a heading: lower case, without a chapter number in front, each run of
# other characters than letters and digits one "-", none at either end.
function(_vorn_slug heading out_var)
  string(TOLOWER "${heading}" slug)
  string(REGEX REPLACE "^[0-9.]+[ \t]+" "" slug "${slug}")
  string(REGEX REPLACE "[^a-z0-9]+" "-" slug "${slug}")
  string(REGEX REPLACE "^-+|-+$" "" slug "${slug}")
  if(slug STREQUAL "")
    set(slug "top")
  endif()
  set(${out_var} ${slug} PARENT_SCOPE)
endfunction()

# Registers the finished sample `name` in `dir`; `line` is its fence's line, for messages.
# The test knows the guide's checksum, so that it refuses to run from a guide that has
# changed since.
function(_vorn_add_sample name guide guide_md5 dir line)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND}
      -DSAMPLE=${dir}
      -DWHERE=${guide}:${line}
      -DGUIDE=${guide}
      -DGUIDE_MD5=${guide_md5}
      -DSCRATCH=${CMAKE_CURRENT_BINARY_DIR}/scratch/${name}
      -DCOMPILE=$<TARGET_FILE:compile>
      -DVORNAX=$<TARGET_FILE:vornax>
      -DVORNSIM=$<TARGET_FILE:vornsim>
      $<$<TARGET_EXISTS:vorn>:-DVORN=$<TARGET_FILE:vorn>>
      -P ${VORN_SAMPLE_DRIVER})
  _vorn_test_properties(${name} docs)
endfunction()

function(vorn_guide_samples)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;GUIDE" "")
  set(prefix ${arg_NAME})
  set(guide ${arg_GUIDE})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${guide})
  set(root ${CMAKE_CURRENT_BINARY_DIR}/${prefix})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})

  file(READ ${guide} text)
  file(MD5 ${guide} guide_md5)
  _vorn_protect("${text}" text)
  string(REPLACE "\n" ";" lines "${text}")

  set(problems "")
  set(lineno 0)
  set(infence FALSE)
  set(sample "")      # the line of the open sample's fence, "" when none is open
  set(expected FALSE) # whether the open sample has its output or error block
  set(nsamples 0)
  set(slug top)       # the heading the lines stand under
  foreach(raw IN LISTS lines)
    math(EXPR lineno "${lineno} + 1")
    if(NOT infence)
      if(raw MATCHES "^#+[ \t]+(.*)$")
        _vorn_restore("${CMAKE_MATCH_1}" heading)
        _vorn_slug("${heading}" slug)
      endif()
      if(raw MATCHES "^[ \t]+```(vn|s|output|error|asm|obj)$")
        string(APPEND problems "${guide}:${lineno}: an indented ${CMAKE_MATCH_1} block, which is not read: start it in the first column\n")
      elseif(raw MATCHES "^```([a-z]*)$")
        set(infence TRUE)
        set(kind "${CMAKE_MATCH_1}")
        set(fenceline ${lineno})
        set(content "")
      endif()
      continue()
    endif()
    if(NOT raw STREQUAL "```")
      _vorn_restore("${raw}" line)
      string(APPEND content "${line}\n")
      continue()
    endif()

    # A block ends here.
    set(infence FALSE)
    if(kind STREQUAL "vn" OR kind STREQUAL "s")
      if(NOT sample STREQUAL "" AND NOT expected)
        string(APPEND problems "${guide}:${sample}: a sample without an output or error block\n")
      endif()
      set(sample ${fenceline})
      set(expected FALSE)
      set(nasm 0)
      # The samples under one heading are numbered from 1; a heading met twice goes on counting.
      if(NOT DEFINED count_${slug})
        set(count_${slug} 0)
      endif()
      math(EXPR count_${slug} "${count_${slug}} + 1")
      set(name ${prefix}.${slug}.${count_${slug}})
      set(dir ${root}/${slug}.${count_${slug}})
      file(WRITE ${dir}/sample.${kind} "${content}")
      math(EXPR nsamples "${nsamples} + 1")
    elseif(kind STREQUAL "output" OR kind STREQUAL "error" OR kind STREQUAL "asm" OR kind STREQUAL "obj")
      if(sample STREQUAL "")
        string(APPEND problems "${guide}:${fenceline}: an ${kind} block that follows no sample\n")
      elseif(kind STREQUAL "obj")
        file(WRITE ${dir}/expect.obj "${content}")
      elseif(kind STREQUAL "asm")
        math(EXPR nasm "${nasm} + 1")
        file(WRITE ${dir}/excerpt${nasm}.asm "${content}")
      elseif(expected)
        string(APPEND problems "${guide}:${fenceline}: a second output or error block for the sample at line ${sample}\n")
      else()
        set(expected TRUE)
        file(WRITE ${dir}/expect.${kind} "${content}")
        _vorn_add_sample(${name} ${guide} ${guide_md5} ${dir} ${sample})
      endif()
    endif()
  endforeach()

  if(infence)
    string(APPEND problems "${guide}:${fenceline}: a fenced block that is never closed\n")
  endif()
  if(NOT sample STREQUAL "" AND NOT expected)
    string(APPEND problems "${guide}:${sample}: a sample without an output or error block\n")
  endif()
  if(nsamples EQUAL 0)
    string(APPEND problems "${guide}: no sample program\n")
  endif()
  file(WRITE ${root}/problems.txt "${problems}")
  add_test(NAME ${prefix}.blocks
    COMMAND ${CMAKE_COMMAND} -DPROBLEMS=${root}/problems.txt -P ${VORN_BLOCKS_DRIVER})
  _vorn_test_properties(${prefix}.blocks docs)
endfunction()

# vorn_console_samples(NAME prefix GUIDE file.md RUNNER target VORN target)
# The console blocks of a guide, each a test of its own named for its heading like the
# samples above: tests/docs/console.cpp (the RUNNER) types the block's commands into vorn
# with the guide's file blocks before it in a scratch folder, and compares what vorn prints
# with the block. Read again whenever the guide changes.
function(vorn_console_samples)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;GUIDE;RUNNER;VORN" "")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_GUIDE})
  file(STRINGS ${arg_GUIDE} lines)
  set(lineno 0)
  set(infence FALSE)
  set(slug top)
  set(nblocks 0)
  foreach(raw IN LISTS lines)
    math(EXPR lineno "${lineno} + 1")
    if(infence)
      if(raw STREQUAL "```")
        set(infence FALSE)
      endif()
      continue()
    endif()
    if(raw MATCHES "^#+[ \t]+(.*)$")
      _vorn_slug("${CMAKE_MATCH_1}" slug)
    elseif(raw MATCHES "^```")
      set(infence TRUE)
      if(raw STREQUAL "```console")
        if(NOT DEFINED count_${slug})
          set(count_${slug} 0)
        endif()
        math(EXPR count_${slug} "${count_${slug}} + 1")
        set(name ${arg_NAME}.${slug}.${count_${slug}})
        add_test(NAME ${name}
          COMMAND $<TARGET_FILE:${arg_RUNNER}> $<TARGET_FILE:${arg_VORN}> ${arg_GUIDE} ${lineno}
            ${CMAKE_CURRENT_BINARY_DIR}/scratch/${name})
        _vorn_test_properties(${name} docs)
        math(EXPR nblocks "${nblocks} + 1")
      endif()
    endif()
  endforeach()
  if(nblocks EQUAL 0)
    message(FATAL_ERROR "${arg_GUIDE} has no console block")
  endif()
endfunction()
