.symbol
.code 0
  mov r1 #1
  add r1 r1 #
  ret r1
.data 0
.end
