.symbol
.code 100
 trap r0 #0                                                                                                                                                                                          
.data 5000
.end
