# The dirt timer on the M3 (a saloon: the fordtransit dirt model). It counts game time from the
# car's spawn; a wash at 200 s restarts it from the wash's end, and a pause holds it.
set carsel int 5
load-scene 1
frames 1
expect-field CarGetsDirty fordtransit == 1
expect-field CarGetsDirty T1 == 0
expect-texture CarGetsDirty FordTransitmat none
wait 199
expect-texture CarGetsDirty FordTransitmat none

# The wash at 200 s: the car is held still (a push does not move it), the water runs for 6 s.
teleport Player CarWash
frames 5
expect-shown CarWashPanel
press WashIT
expect-hidden CarWashPanel
expect-shown Water
push Player 60
wait 1
expect-field VehicleController speed < 1
wait 4.9
expect-shown Water
wait 0.2
expect-hidden Water
expect-texture CarGetsDirty FordTransitmat none

# 300 s after the start the car is still clean: the count began again when the wash ended.
wait 100
expect-texture CarGetsDirty FordTransitmat none

# A minute of pause adds nothing to the count.
set-field Time timeScale 0
wait 60
set-field Time timeScale 1
wait 199
expect-texture CarGetsDirty FordTransitmat none
wait 1.5
expect-texture CarGetsDirty FordTransitmat Dirt
# Only the car's own model got dirty.
expect-texture CarGetsDirty T1mat none
expect-texture CarGetsDirty AmarokMat none

# Washing a dirty car: dirty through the 6 s, clean at their end. The panel opens again only
# when the car leaves the bay and comes back.
teleport Player CarWash 30
frames 5
expect-hidden CarWashPanel
teleport Player CarWash
frames 5
press WashIT
wait 5.9
expect-texture CarGetsDirty FordTransitmat Dirt
wait 0.2
expect-texture CarGetsDirty FordTransitmat none
