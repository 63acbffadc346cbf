# From a fresh save: choose slot 1 in the garage, drive ten seconds at full throttle.
# save: fresh
press PlayVeh1
wait 4.1
expect-scene Gameplay
expect-shown Vehicle1
expect-field VehicleController engineRunning == 1
hold gas 10
print VehicleController speed
expect-field VehicleController speed > 80
expect-field VehicleController speed < 140
expect-field VehicleController fuelTank == 62
expect-field VehicleController direction == 1
press LoadGarage
frames 1
expect-scene CarSelection
