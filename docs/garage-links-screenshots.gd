# The garage with its LINKS panel open (the spinning sign behind), and the first drive's
# tutorial card. Take them at each size and rename them, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --script docs/garage-links-screenshots.gd && mv docs/garage-links.png docs/garage-links-2340x1080.png
# (docs/ keeps the tutorial card at 1280x720 only: mv docs/tutorial-card.png docs/tutorial-card-1280x720.png)
frames 60
press ToggleLinks
frames 5
screenshot docs/garage-links.png
press ToggleLinks
set carsel int 1
load-scene 1
frames 60
screenshot docs/tutorial-card.png
