# The map from above (over the town, then over the country roundabout) and a town street at
# the car's height, at noon, the HUD hidden by photo mode. Take them with
#   xvfb-run -a -s "-screen 0 1280x720x24" build/src/garage-drive --size 1280x720 \
#       --script docs/map-screenshots.gd
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set frametime int 0  # nor the frame-time line
set carsel int 1
load-scene 1
frames 30
set-field TimeController timeMultiplier 0
set-field TimeController currentTimeOfDay 0.5
call PhotoMode EnterPhotoMode
# The chase camera lifted and tipped down: the haze hides what lies much farther, and from any
# higher the ground itself.
set-field VehicleCamera TPSHeight 250
set-field VehicleCamera orbitY 62
teleport Player 420 -40 -560 0
frames 150
screenshot docs/map-from-above.png
teleport Player -300 -40 -80 0
frames 60
set-field VehicleCamera orbitY 62
frames 60
screenshot docs/map-from-above-country.png
set-field VehicleCamera TPSHeight 2
set-field VehicleCamera orbitY 0
# Down the high street towards the roundabout.
teleport Player 637 -40 -430 0
frames 150
screenshot docs/map-town-street.png
# The minimap by the hospital: its H, the car wash's W and the repair point's R.
call PhotoMode ExitPhotoMode
teleport Player -4 -40 -1040 180
frames 90
screenshot docs/map-minimap.png
