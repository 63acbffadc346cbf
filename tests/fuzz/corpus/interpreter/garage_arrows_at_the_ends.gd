# Slot 13 shows no next control; slot 1 no back control; stepping back from 13 to 1 keeps one view.
set carselview int 13
load-scene 0
frames 1
expect-field CarSelectMenu CarSelView == 13
expect-shown Back12
expect-hidden Next13
expect-shown Locked13
expect-text Locked13/PriceText "68000$"
press Back12Vehicle
press Back11Vehicle
press Back10Vehicle
press Back9Vehicle
press Back8Vehicle
press Back7Vehicle
press Back6Vehicle
press Back5Vehicle
press Back4Vehicle
press Back3Vehicle
press Back2Vehicle
press Back1Vehicle
expect-field CarSelectMenu CarSelView == 1
expect carselview int 1
expect-shown Select1
expect-shown TuningBut1
expect-shown Next2
expect-hidden Back1
expect-hidden Back2
expect-hidden Locked2
expect-hidden Next3
