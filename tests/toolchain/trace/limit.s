; both cores loop for ever: the limit ends the run
.symbol
.code 100
        trap r0 #15
:zero   add r1 r1 #1
        jmp zero
:one    sub r1 r1 #1
        jmp one
.data 20
  one
.end
