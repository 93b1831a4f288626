.symbol
.code 0
  trap r0 #0
.data 0
  1 ghost
.end
