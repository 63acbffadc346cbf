# The runner's own commands against the empty scenes: frames, waits, the store, scenes.
expect-scene CarSelection
set Cash int 1500
expect Cash int 1500
set PaintjobCar1 int 2
expect PaintJobCar1 int 0
set distance float 12.5
expect distance float 12.5
set licensepl string "B 123 \"GD\""
expect licensepl string "B 123 \"GD\""
expect Cash string ""
frames 10
wait 0.5
load-scene 1
expect-scene Gameplay
expect Cash int 1500
load-scene 0
expect-scene CarSelection
