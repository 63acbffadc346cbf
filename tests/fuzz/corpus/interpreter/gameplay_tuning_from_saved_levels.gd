# Slot 5 (650 N·m, brakes 2700, engine volume 0.9) spawned with ECU 3, turbo 1, brakes 3 and
# exhaust 3 bought in the garage: the turbo decides the torque, each level works from the
# configured value.
set carsel int 5
set ecu5 int 3
set turbo5 int 1
set brakes5 int 3
set exhaust5 int 3
set ecu9 int 1
load-scene 1
frames 1
expect-field VehicleController orgtorque == 650
expect-field VehicleController maxEngineTorque == 715
expect-field VehicleController brakeTorque == 2916
expect-field VehicleController maxEngineSoundVolume == 0.94
expect-field VehicleController oldspeedmax == 290
expect-field VehicleController fuelConsumptionRate == 0
# A level applied again gives the same value: levels never stack.
call VehicleController turbo1
expect-field VehicleController maxEngineTorque == 715
call VehicleController ecu2
expect-field VehicleController maxEngineTorque == 695.5
