; fact: a recursive function. FACT takes its argument in r1 and returns r1! in RETVAL;
; each call keeps its return address and its argument on the stack while it recurses.
;
; vornsim prints:
; load asm-fact.obj
; 1 2 6 24 120 720 
; stop, core 0 execute 260 inst.

.symbol
  sp 29               ; stack pointer: PUSH raises it, then stores
  retval 28
  rads 27             ; return address
.code 100
        mov sp #10000
        mov r5 #1
:again  mov r1 r5
        jal rads fact
        trap retval #1
        mov r2 #32
        trap r2 #2
        add r5 r5 #1
        le r6 r5 #6
        jt r6 again         ; 1! to 6!
        mov r2 #10
        trap r2 #2
        trap r0 #0

:fact   jt r1 recurse
        mov retval #1       ; 0! = 1
        ret rads
:recurse
        push sp rads
        push sp r1
        sub r1 r1 #1
        jal rads fact       ; retval = (r1 - 1)!
        pop sp r1
        pop sp rads
        mul retval retval r1
        ret rads
.data 5000
.end
