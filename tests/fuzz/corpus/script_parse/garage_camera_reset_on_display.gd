# After the player drags the orbit round, displaying another car snaps the yaw back to -20
# degrees and holds it there for a tenth of a second before the player can turn it again.
frames 30
expect-field VehicleCamera resetorbit == 0
drag 400 0 0.5
expect-field VehicleCamera orbitX == 80
press Next2Vehicle
expect-field VehicleCamera orbitX == -20
expect-field VehicleCamera resetorbit == 1
drag 400 0 0.05
expect-field VehicleCamera orbitX == -20
wait 0.1
drag 400 0 0.5
expect-field VehicleCamera orbitX ~= 80
expect-field VehicleCamera direction == -1
expect-field VehicleCamera TPSHeight == 0.6
