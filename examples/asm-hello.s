; hello: two strings from the data section, and a number computed in registers.
; A string is one character code per word, ended by a zero word; trap 3 prints it.
;
; vornsim prints:
; load asm-hello.obj
; hello, world
; 6 * 7 = 42
; stop, core 0 execute 10 inst.

.symbol
  greeting 5000
  question 5014
.code 100
        mov r1 #greeting
        trap r1 #3          ; print the string at GREETING
        mov r1 #question
        trap r1 #3
        mov r2 #6
        mul r3 r2 #7
        trap r3 #1          ; print the number in r3
        mov r4 #10
        trap r4 #2          ; print one character: the line end
        trap r0 #0          ; stop
.data 5000
  ; "hello, world" and a line end
  104 101 108 108 111 44 32 119 111 114 108 100 10 0
  ; "6 * 7 = "
  54 32 42 32 55 32 61 32 0
.end
