.symbol
 fp 30
 sp 29
 retval 28
 rads 27
 count 5000
 table 5001
.code 100
 mov fp #10500
 mov sp #10000
 jal rads main
 trap r0 #0
; function
:add1
st r1 @1 fp
st r2 @2 fp
add fp fp #3
st rads @0 fp
pop sp r1
; (return (+ #1 1 ))
add r2 r1 #1
mov retval r2
jmp L101
:L101
ld rads @0 fp
sub fp fp #3
ld r2 @2 fp
ld r1 @1 fp
ret rads
; function
:main
st r1 @1 fp
st r2 @2 fp
st r3 @3 fp
st r4 @4 fp
add fp fp #5
st rads @0 fp
; (= #1 0 )
mov r1 #0
; while ; (< #1 3 )
jmp L103
:L104
; (= (vec table #1 )(call add1 (* #1 2 )))
; (call add1 (* #1 2 ))
mul r2 r1 #2
push sp r2
jal rads add1
st r28 @table r1
; (= count (+ count (vec table #1 )))
ld r2 count
ld r4 @table r1
add r3 r2 r4
st r3 count
; (= #1 (+ #1 1 ))
add r1 r1 #1
:L103
lt r2 r1 #3
jt r2 L104
; end while
; (print "sum " count "\n" )
mov r2 #115
trap r2 #2
mov r2 #117
trap r2 #2
mov r2 #109
trap r2 #2
mov r2 #32
trap r2 #2
ld r2 count
trap r2 #1
mov r2 #10
trap r2 #2
:L102
ld rads @0 fp
sub fp fp #5
ld r4 @4 fp
ld r3 @3 fp
ld r2 @2 fp
ld r1 @1 fp
ret rads
.data 5000
.end
