.symbol
.code 100
 mov r1 #5
 jmp 9999
.end
