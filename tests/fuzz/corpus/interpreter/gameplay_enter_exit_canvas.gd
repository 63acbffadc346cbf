# The enter/exit canvas is shown at 5 km/h and below, hidden above, from one second after spawn.
set carsel int 1
load-scene 1
frames 1
expect-field VehicleController enterExitCanvasReady == 0
wait 1
expect-field VehicleController enterExitCanvasReady == 1
expect-shown EnterExitCanvas
# Frozen game time keeps the physics from rewriting the speed set here.
set-field Time timeScale 0
set-field VehicleController speed 5
frames 1
expect-shown EnterExitCanvas
set-field VehicleController speed 5.01
frames 1
expect-hidden EnterExitCanvas
set-field VehicleController speed 4.99
frames 1
expect-shown EnterExitCanvas
set-field Time timeScale 1
push Vehicle1 60
frames 2
expect-hidden EnterExitCanvas
