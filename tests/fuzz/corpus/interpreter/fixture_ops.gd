frames 1
call Counter Add
press Add
expect-field Counter count == 2
set-field Counter speed 2.5
print Counter speed
call Counter Spawn
frames 1
expect-text Counter/Spawned "2"
call Counter Despawn
call Counter Spend
expect spent int 1
