# The driving screen at noon a few seconds after the start, in the chase view: the dashboard, the
# controls, the minimap and the wallet. Take it at each size and rename it, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --script docs/driving-screenshots.gd && mv docs/driving-screen.png docs/driving-2340x1080.png
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set carsel int 1
set licensepl string "GD 2026"
load-scene 1
frames 5
set-field TimeController currentTimeOfDay 0.5
set-field TimeController timeMultiplier 0
hold gas 4
frames 10
screenshot docs/driving-screen.png
