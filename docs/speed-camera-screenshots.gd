# A speed camera ahead (its 80 sign on the pole at the right) and the payout as the car rolls
# through it at about 100 km/h: the popup at the upper centre, the balance under VIEW.
#   xvfb-run -a -s "-screen 0 1920x1080x24" build/src/garage-drive --size 1920x1080 \
#       --script docs/speed-camera-screenshots.gd
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set carsel int 1
load-scene 1
frames 1
set-field TimeController currentTimeOfDay 0.5
set-field TimeController timeMultiplier 0
frames 30
teleport Player SpeedCam80 35
frames 60
screenshot docs/speed-camera-ahead.png
push Player 100
wait 1.1
expect-text Cashtext "+300$"
screenshot docs/speed-camera-payout.png
