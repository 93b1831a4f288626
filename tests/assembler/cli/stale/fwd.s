.symbol
.code 0
  jmp later
.data 0
.end
