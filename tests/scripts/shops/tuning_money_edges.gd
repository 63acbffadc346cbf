# The tuning shop at the edges of the balance: 150 buys ECU level 1 and leaves nothing; 149 buys
# nothing and shows no message; the bought level shows on the panel.
set Cash int 149
load-scene 0
frames 1
press OpenCloseTuningCarPanel
press Select_UpgradeECU
expect-shown TuningPanel1/UpgradeECU1But
press UpgradeECU1
expect Cash int 149
expect ecu1 int 0
expect-text TuningPanel1/UpgradeECULevelText "ECU - LEVEL 0"
set Cash int 150
load-scene 0
frames 1
press OpenCloseTuningCarPanel
press Select_UpgradeECU
press UpgradeECU1
expect Cash int 0
expect ecu1 int 1
expect-text TuningPanel1/UpgradeECULevelText "ECU - LEVEL 1"
expect-hidden TuningPanel1/UpgradeECU1But
expect-shown TuningPanel1/UpgradeECU2But
