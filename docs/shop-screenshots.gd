# The garage's shop: the tuning panel, the appearance pages, three dressed cars and a police car
# with its lights flashing, in the garage and on the road. The looks are saved keys that each
# shop restores when its car first comes on display; the LED sets are switched with the shop.
#   xvfb-run -a -s "-screen 0 1280x720x24" build/src/garage-drive --size 1280x720 \
#       --save-file /tmp/shop-shots.db --script docs/shop-screenshots.gd
# (use a throw-away save: the script spends cash and changes the cars)
set Cash int 5000
set locked2 int 1
set locked3 int 1
set locked4 int 1
# Slot 1: flames, yellow rims, dark windows, glossy; ECU level 1 and turbo level 2 bought.
set PaintjobCar1 int 2
set Rims1Color int 5
set Windows1 int 3
set Car1Glossy int 1
set ecu1 int 1
set turbo1 int 2
# Slot 2: red, black rims, medium tint, matte.
set CarColor2 int 6
set Rims2Color int 1
set Windows2 int 2
set Car2Glossy int 2
# Slot 3: the race number and band, white rims, clear windows.
set PaintJobCar3 int 5
set Rims3Color int 2
set Windows3 int 1
# Slot 4: a white police car with dark windows, its police equipment on.
set CarColor4 int 2
set Windows4 int 3
set Car4Police int 1
set Car4PoliceActive int 1
load-scene 0
frames 30

press OpenCloseTuningCarPanel
frames 15
press Select_UpgradeECU
frames 5
screenshot docs/shop-tuning.png

press OpenClosePaintPanel
frames 15
screenshot docs/shop-paint-body.png
press ShowPage4
frames 5
screenshot docs/shop-paint-paintjobs.png
press ShowPage7
press NextHorn2
press SetCar1Horn2
frames 5
screenshot docs/shop-paint-horns.png
press ShowPage6
press SetCar1Led2
press OpenClosePaintPanel
frames 10
screenshot docs/shop-dressed-1.png

press Next2Vehicle
frames 30
press OpenClosePaintPanel
press ShowPage6
press SetNOLED
press OpenClosePaintPanel
frames 10
screenshot docs/shop-dressed-2.png

press Next3Vehicle
frames 30
press OpenClosePaintPanel
press ShowPage6
press SetCar1Led1
press OpenClosePaintPanel
frames 10
screenshot docs/shop-dressed-3.png

press Next4Vehicle
frames 30
press OpenClosePaintPanel
press ShowPage6
press SetNOLED
press OpenClosePaintPanel
press OpenCloseTuningCarPanel
frames 40
screenshot docs/shop-police.png

press PlayVeh4
wait 6
expect-scene "Gameplay"
expect-shown sirenoff
screenshot docs/shop-police-drive.png
