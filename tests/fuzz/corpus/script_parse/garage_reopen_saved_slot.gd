# Reopening the garage after the last navigation went to slot 9.
set carselview int 9
set locked9 int 1
set Cash int 1500
load-scene 0
frames 1
expect-field CarSelectMenu CarSelView == 9
expect-text MoneyText "1500$"
expect-shown Select9
expect-shown TuningBut9
expect-hidden Locked9
expect-shown CarInfo9
expect-shown ColorChanger9
expect-shown Back8
expect-shown Next10
expect-hidden Next2
expect-hidden Select1
expect-hidden TuningBut1
expect-hidden CarInfo1
expect-hidden ColorChanger1
expect-hidden Back1
# The camera starts from its reset angle and holds it for a tenth of a second.
expect-field VehicleCamera orbitX == -20
expect-field VehicleCamera resetorbit == 1
wait 0.2
expect-field VehicleCamera resetorbit == 0
