# A player's progress as one build writes it, for another build to open (save_read.gd): slot 2
# bought, painted and tuned, a plate typed, a drive on the odometer. Play it on a new save file:
#   build/src/garage-drive --headless --save-file DIR/save.db --script bench/compare/save_write.gd
set Cash int 5000
load-scene 0
frames 1
type user_input "GD 2027"
press Next2Vehicle
press BuyVehicle2
call ColorChanger2 SetColorRed_Car
call ColorChanger2 SetWindows0
press OpenCloseTuningCarPanel
press Select_UpgradeECU
press UpgradeECU1
press OpenCloseTuningCarPanel
press PlayVeh2
wait 5
expect-scene "Gameplay"
hold gas 5
load-scene 0
frames 1
save-wait
