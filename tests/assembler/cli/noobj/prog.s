; a small program
.symbol
  sp 29
  count 3
.code 100
        mov sp #10000   ; stack
        mov r1 #count
:loop   push sp r1
        sub r1 r1 #1
        jt r1 loop
        jmp done
:done   trap r0 #0
.data 5000
  7 -1 loop
.end
anything here is ignored @@@
