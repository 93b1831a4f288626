; a push and a pop, a store, and bytes a terminal would not show
.symbol
.code 100
        mov r29 #10000
        mov r1 #7
        push r29 r1
        pop r29 r2
        st r2 5000
        mov r3 #200
        trap r3 #2
        mov r3 #34
        trap r3 #2
        mov r4 #5000
        trap r4 #3
        trap r0 #0
.data 5001
  0
.end
