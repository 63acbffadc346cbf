# The service points: the car wash's offer, the wash running, and the car dirty 300 s later.
# Take them at each size and rename them, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --script docs/service-screenshots.gd && \
#   for f in wash-panel wash-running dirty-car; do mv docs/service-$f.png docs/service-$f-2340x1080.png; done
# The pictures kept in docs/ are the 1920x1080 run's, and the panel at 2340x1080, the tightest.
set carsel int 6
load-scene 1
frames 60
teleport Player CarWash
frames 30
screenshot docs/service-wash-panel.png
press WashIT
wait 2
screenshot docs/service-wash-running.png
wait 5
# Back on the road, then 300 s of game time twenty times faster than real time.
teleport Player -4 -40 -1150 0
frames 30
set-field Time timeScale 20
wait 15.1
set-field Time timeScale 1
expect-texture CarGetsDirty Sprintermat Dirt
# In photo mode: the car without the HUD in front of it.
call PhotoMode EnterPhotoMode
frames 30
screenshot docs/service-dirty-car.png
