.symbol fp 30 sp 29 arr 5000
.code 100
mov fp #10500 mov sp #10000 jal r27 main trap r0 #0
:main ld r1 @arr r2 st r1 +sp r3 add r1 r2 #-1 push sp r1 pop sp r2 jf r1 main ret r27
.data 20 main 1 -2 .end
