# The map's ball lies frozen on the ground (the ground does not count as a touch) until the car
# rolls into it; then it is free and the car pushes it along, and it stays free.
set carsel int 1
load-scene 1
frames 60
expect-field Foot_ball frozen == 1
expect-field Foot_ball speed == 0
teleport Player Ball 10
frames 30
expect-field Foot_ball frozen == 1
push Player 25
wait 2
expect-field Foot_ball frozen == 0
expect-field Foot_ball speed > 1
wait 3
expect-field Foot_ball frozen == 0
