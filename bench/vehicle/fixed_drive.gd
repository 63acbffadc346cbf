# A fixed drive for comparing two builds of a change that must not move the car: run it with
#   build/src/garage-drive --headless --script bench/vehicle/fixed_drive.gd
# on both (each with its own XDG_DATA_HOME) and compare the printed state.
set carsel int 9
set ecu9 int 2
load-scene 1
frames 30
hold gas 6
hold left 1.5
hold brake 1
hold gas 3
hold right 2
hold handbrake 0.5
frames 60
print VehicleController speed
print VehicleController engineRPM
print VehicleController currentGear
print VehicleController steerInput
