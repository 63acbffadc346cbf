# The dashboard under way in the Golf (it has a turbo, so its gauge shows), in km/h and then in
# mph. Take it at each size and rename the km/h picture, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --save-file /tmp/shots.db --script docs/dashboard-screenshots.gd \
#       && mv docs/dashboard.png docs/dashboard-2340x1080.png
# The mph picture is kept from the smallest size only, as docs/dashboard-mph-1280x720.png.
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set carsel int 3
set speedunit int 0
load-scene 1
frames 1
set-field TimeController currentTimeOfDay 0.5
set-field TimeController timeMultiplier 0
frames 60
hold gas 4
screenshot docs/dashboard.png
call SpeedUnitSetting SetMPH
frames 2
screenshot docs/dashboard-mph.png
