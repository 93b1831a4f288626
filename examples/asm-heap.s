; heap: blocks from trap 14, filled through a base register and read back through an
; index register. Trap 14 answers in register 27: the block's address, or 0.
;
; vornsim prints:
; load asm-heap.obj
; 15000 15003 7 8 9 0
; stop, core 0 execute 41 inst.

.symbol
  block 27
.code 100
        mov r9 #32          ; a blank
        mov r1 #3
        trap r1 #14         ; three words
        mov r10 block       ; keep the first block's address
        trap r10 #1
        trap r9 #2
        mov r1 #4
        trap r1 #14         ; four more: they follow the first three
        trap block #1
        trap r9 #2

        mov r2 #7           ; 7, 8, 9 into the first block, at displacements 0, 1, 2
        st r2 @0 r10
        add r2 r2 #1
        st r2 @1 r10
        add r2 r2 #1
        st r2 @2 r10
        mov r3 #0
:show   ld r4 +r10 r3       ; the word at r10 + r3
        trap r4 #1
        trap r9 #2
        add r3 r3 #1
        lt r5 r3 #3
        jt r5 show

        mov r1 #5000
        trap r1 #14         ; more than is left: 0
        trap block #1
        mov r1 #10
        trap r1 #2
        trap r0 #0
.data 5000
.end
