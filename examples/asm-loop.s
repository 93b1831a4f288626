; loop: the numbers 1 to N and their sum, with a test at the top of the loop.
;
; vornsim prints:
; load asm-loop.obj
; 1 2 3 4 5 6 7 8 9 10 = 55
; stop, core 0 execute 82 inst.

.symbol
  n 10
.code 100
        mov r1 #1           ; i
        mov r2 #0           ; the sum so far
        mov r3 #32          ; a blank
:test   gt r5 r1 #n
        jt r5 done          ; leave once i > N
        trap r1 #1
        trap r3 #2
        add r2 r2 r1
        add r1 r1 #1
        jmp test
:done   mov r4 #61          ; "="
        trap r4 #2
        trap r3 #2
        trap r2 #1
        mov r4 #10
        trap r4 #2
        trap r0 #0
.data 5000
.end
