frames 1
call CarSelectMenu Next5Vehicle
tap next
wait 4.2
