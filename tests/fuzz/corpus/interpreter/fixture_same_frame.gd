call Counter Spawn
call Counter Despawn
frames 2
