# A push far beyond any car's speed blows the physics up (positions turn NaN): the car comes back
# on its wheels where it last was and drives on, instead of reading outside its torque table.
set carsel int 5
load-scene 1
frames 10
push Vehicle5 1e7
hold gas 2
expect-field VehicleController speed > 10
expect-field VehicleController speed < 200
expect-field VehicleController engineRPM > 500
expect-field VehicleController engineRPM < 10000
