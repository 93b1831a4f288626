; twocores: core 1 adds up 1 to 5 into shared memory while core 0 waits for it.
; Trap 15 starts core 1 at the address held in word 20, set here by the data section.
;
; vornsim prints:
; load asm-twocores.obj
; stop, core 1 execute 21 inst.
; 15
; stop, core 0 execute 28 inst.

.symbol
  result 5100
  done 5101
.code 100
        trap r0 #15         ; start core 1
:wait   ld r1 done
        jf r1 wait          ; until core 1 has stored the result
        ld r2 result
        trap r2 #1
        mov r3 #10
        trap r3 #2
        trap r0 #0

; core 1, with registers of its own
:worker mov r1 #5
        mov r2 #0
:more   add r2 r2 r1
        sub r1 r1 #1
        jt r1 more
        st r2 result
        mov r3 #1
        st r3 done
        trap r0 #0
.data 20
  worker
.end
