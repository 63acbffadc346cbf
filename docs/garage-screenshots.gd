# The garage on slot 2, which the player cannot afford yet: the price in its warning colour, the
# buy and advert controls. Take it at each size and rename it, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --script docs/garage-screenshots.gd && mv docs/garage-screen.png docs/garage-2340x1080.png
set Cash int 900
set carselview int 2
load-scene 0
frames 60
screenshot docs/garage-screen.png
