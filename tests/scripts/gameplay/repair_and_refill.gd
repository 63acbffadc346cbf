# The repair control at the repair point undoes the dents of a fall; the fuel station's panel
# answers any collider; the car wash's only the player's car.
set carsel int 1
load-scene 1
frames 30
expect-hidden RepairBut
expect-hidden RefillPanel

# Dropped from 12 m inside the repair shed, the car lands dented; the control is offered there.
teleport Player 24 -28 -990
wait 3
expect-field VehicleController damage > 0
expect-shown RepairBut
press RepairTheCar
frames 1
expect-field VehicleController damage == 0
# Pressing it on a sound car changes nothing, and it costs nothing.
press RepairTheCar
frames 1
expect-field VehicleController damage == 0
expect Cash int 0
teleport Player RepairPoint 30
frames 5
expect-hidden RepairBut

# The fuel station's panel, for the car.
teleport Player FuelStation
frames 5
expect-shown RefillPanel
expect-text RefillPanel/Card/Title "FUEL STATION"
teleport Player FuelStation 40
frames 5
expect-hidden RefillPanel

# The ball opens it too, and the ball leaving closes it with the car still at the pumps.
teleport Player FuelStation
frames 5
teleport Ball FuelStation 5
frames 5
expect-shown RefillPanel
teleport Ball FuelStation 60
frames 5
expect-hidden RefillPanel

# The ball does not open the car wash's panel.
teleport Ball CarWash
frames 5
expect-hidden CarWashPanel
