.symbol
 fp 30
 sp 29
 retval 28
 rads 27
 count 5000
 total 5001
 table 5002
 empty 5012
 flag 5012
 last 5013
 z 5016
.code 100
 mov fp #10500
 mov sp #10000
 jal rads main
 trap r0 #0
.data 5000
.end
