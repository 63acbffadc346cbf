# The driver's controls: sliding pedals, the manual gearbox's shift buttons, cruise control, the
# horn and the indicators (left lit). Take it at each size and rename it, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --script docs/driver-controls-screenshots.gd && mv docs/driver-controls.png docs/driver-controls-2340x1080.png
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set carsel int 1
set SliderPed int 1
set gearboxtype int 1
load-scene 1
frames 1
set-field TimeController currentTimeOfDay 0.5
set-field TimeController timeMultiplier 0
frames 60
call TransmitIndic left
frames 5
screenshot docs/driver-controls.png
