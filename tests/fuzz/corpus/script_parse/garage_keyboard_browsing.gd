# Keyboard and gamepad players browse with next/previous and choose with select.
frames 1
tap next
expect-field CarSelectMenu CarSelView == 2
tap next
expect-field CarSelectMenu CarSelView == 3
tap previous
tap previous
expect-field CarSelectMenu CarSelView == 1
tap previous
expect-field CarSelectMenu CarSelView == 1
tap select
expect carsel int 1
expect-shown BlackScreen
