set K int -2147483648
set K int 2147483647
wait 1e3
wait 0.0001
foo "a \"b\" \\c" -0 1e-5 .5 5. 0x10 inf nan 1e309
