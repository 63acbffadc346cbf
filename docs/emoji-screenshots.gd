# An emoji popping on the driving screen, with the odometer under the rear view and the
# frame-time line at the top, at 1920x1080 (give another size to look at it there):
#   xvfb-run -a -s "-screen 0 1920x1080x24" build/src/garage-drive --size 1920x1080 \
#       --script docs/emoji-screenshots.gd
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set carsel int 1
set distance float 1371
load-scene 1
frames 1
set-field TimeController currentTimeOfDay 0.5
set-field TimeController timeMultiplier 0
frames 90
press PlayEmoji2
wait 0.5
screenshot docs/emoji-pop.png
