# Buying slot 13 with 70000 leaves 2000 and shows its select control at once; the car stays owned.
set Cash int 70000
set carselview int 13
load-scene 0
frames 1
press BuyVehicle13
expect Cash int 2000
expect locked13 int 1
expect-shown Select13
expect-hidden Locked13
load-scene 0
frames 1
expect-shown Select13
expect-hidden Locked13
