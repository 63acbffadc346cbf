# Takes the screenshots in docs/: run it with scripts/screenshots (it needs a window).
set Cash int 23800
set carselview int 10
set locked10 int 1
set licensepl string "GD 2026"
load-scene 0
frames 40
screenshot docs/garage-x6m.png
press Back9Vehicle
frames 40
screenshot docs/garage-m5-locked.png
set carselview int 1
load-scene 0
frames 40
screenshot docs/garage-window.png
press PlayVeh1
wait 4.2
frames 20
hold gas 7
screenshot docs/driving-window.png
call VehicleCamera ChangeCamera
frames 20
screenshot docs/driving-hood.png
