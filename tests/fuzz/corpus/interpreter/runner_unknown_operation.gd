# expect-exit: 2
# Naming an operation no type has is a script error.
call Button NoSuchOperation
