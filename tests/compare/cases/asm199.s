.symbol
.code 100
 trap r0 #0                                                                                                                                                                                            ; x
.data 5000
.end
