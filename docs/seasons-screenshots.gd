# Winter, dusk and night driving with the headlights, on the chase view of a car rolling up the
# straight. Take them at each size, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --script docs/seasons-screenshots.gd
# and rename docs/seasons-*.png with the size to keep.
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set frametime int 0  # nor the frame-time line
set carsel int 1
load-scene 1
frames 60
push Player 60
frames 60
set-field TimeController timeMultiplier 0
set-field TimeController currentTimeOfDay 0.45
call ChangeSeasons SetWinter
frames 3
screenshot docs/seasons-winter.png
call ChangeSeasons SetSummer
set-field TimeController currentTimeOfDay 0.74
frames 3
screenshot docs/seasons-dusk.png
set-field TimeController currentTimeOfDay 0.95
frames 3
screenshot docs/seasons-night.png
