# The on-screen pedals drive the car as the keyboard does; the brake pedal slows it hard.
set carsel int 3
load-scene 1
frames 30
hold GasBut 3
expect-field VehicleController speed > 45
expect-field DrivingButton pressing == 0
hold BrakeBut 1
expect-field VehicleController speed < 25
expect-field VehicleController ABSAct == 1
