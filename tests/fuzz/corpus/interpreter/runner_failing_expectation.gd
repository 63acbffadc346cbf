# expect-exit: 1
# A failed expectation ends the run with 1 and names its line.
set Cash int 10
expect Cash int 11
expect Cash int 10
