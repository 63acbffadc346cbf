# A buy for a slot that is not on display unlocks it without showing its controls beside the car
# on display; they show when the player steps to it.
set Cash int 100000
set locked10 int 1
set carselview int 10
load-scene 0
call Cash BuyVehicle7
expect locked7 int 1
expect Cash int 60000
expect-hidden Select7
expect-hidden TuningBut7
expect-shown Select10
press Back9Vehicle
press Back8Vehicle
press Back7Vehicle
expect-shown Select7
expect-shown TuningBut7
expect-hidden Locked7
