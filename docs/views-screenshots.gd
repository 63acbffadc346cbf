# The driving screen's views: the rear view while reversing with the minimap, photo mode and the
# pause menu. Take them at a size and look at them, e.g. for 1920x1080:
#   xvfb-run -a -s "-screen 0 1920x1080x24" build/src/garage-drive --size 1920x1080 \
#       --script docs/views-screenshots.gd
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set carsel int 1
set licensepl string "GD 2026"
load-scene 1
frames 1
set-field TimeController currentTimeOfDay 0.5
set-field TimeController timeMultiplier 0
frames 60
hold brake 3
frames 10
screenshot docs/views-rear-minimap.png
call PhotoMode EnterPhotoMode
frames 20
screenshot docs/views-photo-mode.png
press ExitPhotoMode
frames 2
press OpenMenu
frames 3
screenshot docs/views-pause-menu.png
