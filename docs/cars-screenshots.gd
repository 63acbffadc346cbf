# The thirteen cars in the garage, each turned to show its face and flank, for the contact sheet
# docs/cars-garage.png. Take the shots, then join them (ImageMagick's montage):
#   xvfb-run -a -s "-screen 0 1280x720x24" build/src/garage-drive --size 1280x720 \
#       --script docs/cars-screenshots.gd
#   montage docs/car-??.png -tile 4x4 -geometry 480x270+2+2 docs/cars-garage.png && rm docs/car-??.png
set Tutorial_int int 1  # the first drive's tutorial card would cover the picture
set frametime int 0  # nor the frame-time line
set Cash int 900000
set carselview int 1
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-01.png
set carselview int 2
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-02.png
set carselview int 3
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-03.png
set carselview int 4
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-04.png
set carselview int 5
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-05.png
set carselview int 6
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-06.png
set carselview int 7
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-07.png
set carselview int 8
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-08.png
set carselview int 9
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-09.png
set carselview int 10
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-10.png
set carselview int 11
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-11.png
set carselview int 12
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-12.png
set carselview int 13
load-scene 0
frames 40
drag 220 0 0.5
frames 20
screenshot docs/car-13.png
