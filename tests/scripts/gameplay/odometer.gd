# The odometer counts the car's way over the ground in kilometres of 300 units, adds a stretch
# covered off the ground when the car is back on it, and keeps its total across a restart.
# save: fresh
set carsel int 1
load-scene 1
expect-text DistanceTravelledText ""
frames 30
expect-text DistanceTravelledText "0.0 KM"
teleport Vehicle1 0 -40 -740
frames 2
expect-text DistanceTravelledText "1.5 KM"
expect-field Distancetravelled distanceTravelled ~= 450
# Lifted above the ground and set down 100 further on: the straight line is counted on return.
teleport Vehicle1 0 -20 -740
frames 2
expect-field Distancetravelled cancountt == 0
expect-field Distancetravelled distanceTravelled ~= 450
teleport Vehicle1 0 -40 -640
frames 2
expect-field Distancetravelled cancountt == 1
expect-field Distancetravelled distanceTravelled ~= 550
expect-text DistanceTravelledText "1.8 KM"
load-scene 0
load-scene 1
frames 30
expect-text DistanceTravelledText "1.8 KM"
