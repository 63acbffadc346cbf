# A jump between slots (an operation called for a slot that is not next door) leaves one view:
# one next arrow and one back arrow, and a key press then moves one slot.
frames 1
call CarSelectMenu Next5Vehicle
expect-hidden Next2
expect-hidden Select1
expect-shown Next6
expect-shown Back4
tap next
expect-field CarSelectMenu CarSelView == 6
expect carselview int 6
expect-hidden Next2
expect-hidden Next6
expect-shown Next7
expect-hidden Back4
expect-shown Back5
expect-hidden Locked5
expect-shown Locked6
wait 4.2
# Backwards, from 6 to 2: slots 3 to 6 leave nothing behind.
call CarSelectMenu Back2Vehicle
expect-hidden Next7
expect-hidden Back5
expect-hidden Locked6
expect-shown Next3
expect-shown Back1
expect-shown Locked2
tap previous
expect-field CarSelectMenu CarSelView == 1
expect-shown Next2
expect-hidden Next3
expect-hidden Back1
expect-shown Select1
