# Runs of vornax as a user starts it: the command line, the files it writes and the files
# it leaves alone.
set(cli ${CMAKE_CURRENT_SOURCE_DIR}/cli)
set(want ${cli}/expect)

vorn_cli_test(NAME vornax.usage PROGRAM vornax STDOUT ${want}/usage.stdout STATUS 1)

vorn_cli_test(NAME vornax.input_missing PROGRAM vornax ARGS missing.s
  STDOUT ${want}/notfound.stdout STATUS 1 ABSENT missing.obj missing-lis.txt)

vorn_cli_test(NAME vornax.input_is_a_folder PROGRAM vornax INPUTS ${cli}/adir.s ARGS adir.s
  STDOUT ${want}/notfound.stdout STATUS 1 ABSENT adir.obj adir-lis.txt)

# Further arguments are ignored.
vorn_cli_test(NAME vornax.assembles PROGRAM vornax INPUTS ${cli}/prog.s ARGS prog.s other.s
  STDOUT ${want}/empty.stdout
  FILES prog.obj=${want}/prog.obj prog-lis.txt=${want}/prog-lis.txt ABSENT other.obj)

vorn_cli_test(NAME vornax.crlf_line_ends PROGRAM vornax INPUTS ${cli}/crlf.s ARGS crlf.s
  STDOUT ${want}/empty.stdout
  FILES crlf.obj=${want}/prog.obj crlf-lis.txt=${want}/prog-lis.txt)

vorn_cli_test(NAME vornax.dot_in_a_folder_name PROGRAM vornax INPUTS ${cli}/dir.v2 ARGS dir.v2/prog.s
  STDOUT ${want}/empty.stdout
  FILES dir.v2/prog.obj=${want}/prog.obj dir.v2/prog-lis.txt=${want}/prog-lis.txt
  ABSENT dir.obj dir-lis.txt)

vorn_cli_test(NAME vornax.name_without_a_dot PROGRAM vornax INPUTS ${cli}/nodot/prog ARGS prog
  STDOUT ${want}/empty.stdout
  FILES prog.obj=${want}/prog.obj prog-lis.txt=${want}/prog-lis.txt)

vorn_cli_test(NAME vornax.pass1_error PROGRAM vornax INPUTS ${cli}/bad.s ARGS bad.s
  STDOUT ${want}/bad.stdout STATUS 1 FILES bad-lis.txt=${want}/bad-lis.txt ABSENT bad.obj)

# A run that fails in pass 2 leaves an old object file as it was.
vorn_cli_test(NAME vornax.pass2_fixup_error PROGRAM vornax
  INPUTS ${cli}/stale/fwd.s ${cli}/stale/fwd.obj ARGS fwd.s
  STDOUT ${want}/fwd.stdout STATUS 1
  FILES fwd.obj=${cli}/stale/fwd.obj fwd-lis.txt=${want}/fwd-lis.txt)

vorn_cli_test(NAME vornax.pass2_data_error PROGRAM vornax
  INPUTS ${cli}/stale/ghost.s ${cli}/stale/ghost.obj ARGS ghost.s
  STDOUT ${want}/ghost.stdout STATUS 1
  FILES ghost.obj=${cli}/stale/ghost.obj ghost-lis.txt=${want}/ghost-lis.txt)

vorn_cli_test(NAME vornax.listing_cannot_be_created PROGRAM vornax
  INPUTS ${cli}/prog.s ${cli}/nolis/prog-lis.txt ARGS prog.s
  STDOUT ${want}/nolis.stdout STATUS 1 ABSENT prog.obj)

vorn_cli_test(NAME vornax.object_cannot_be_created PROGRAM vornax
  INPUTS ${cli}/prog.s ${cli}/noobj/prog.obj ARGS prog.s
  STDOUT ${want}/noobj.stdout STATUS 1 FILES prog-lis.txt=${want}/prog-lis.txt)
