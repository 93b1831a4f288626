.symbol
 fp 30
 sp 29
 retval 28
 rads 27
.code 100
 mov fp #10500
 mov sp #10000
 jal rads main
 trap r0 #0
.data 5000
.end
