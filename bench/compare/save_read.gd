# Opens the save that save_write.gd left and prints what the player finds: the balance, the car
# on display, its shop's and tuning's saved choices, and the drive on the odometer. Run by two
# builds on copies of one save, the outputs must be the same:
#   build/src/garage-drive --headless --save-file DIR/save.db --script bench/compare/save_read.gd
load-scene 0
frames 1
print Cash Money
print CarSelectMenu CarSelView
expect-shown Select2
expect-hidden Locked2
expect-text user_input "GD 2027"
expect-text MoneyText "3750$"
# 5000 less the car (1000), the red paint (100) and ECU level 1 (150).
expect Cash int 3750
expect locked2 int 1
expect CarColor2 int 6
expect Windows2 int 1
expect ecu2 int 1
expect carsel int 2
expect licensepl string "GD 2027"
expect distance float 28.767
load-scene 1
frames 30
print Distancetravelled distanceTravelled
print VehicleController orgtorque
