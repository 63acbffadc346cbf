# A car on the road with its shadow, in photo mode (no HUD) in the morning sun, for the rendering
# notes. Take it at a size and look at it, e.g.:
#   xvfb-run -a -s "-screen 0 1280x720x24" build/src/garage-drive --size 1280x720 \
#       --script docs/look-screenshots.gd
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set carsel int 1
set frametime int 0  # the frame-time line would sit over the sky
load-scene 1
frames 1
set-field TimeController currentTimeOfDay 0.4
set-field TimeController timeMultiplier 0
hold gas 2
hold brake 3
frames 30
call PhotoMode EnterPhotoMode
frames 20
screenshot docs/look-road-shadow.png
