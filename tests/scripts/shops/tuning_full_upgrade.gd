# 2250 buys every level of every category of slot 5; the next visit shows level 3 everywhere and
# no buy control, and the car is marked fully upgraded.
set Cash int 2250
set carselview int 5
set locked5 int 1
load-scene 0
frames 1
press OpenCloseTuningCarPanel
press Select_UpgradeECU
press UpgradeECU1
press UpgradeECU2
press UpgradeECU3
press Select_UpgradeTurbo
press UpgradeTurbo1
press UpgradeTurbo2
press UpgradeTurbo3
press Select_UpgradeBrakes
press UpgradeBrakes1
press UpgradeBrakes2
press UpgradeBrakes3
press Select_UpgradeExhaust
press UpgradeExhaust1
press UpgradeExhaust2
press UpgradeExhaust3
expect Cash int 0
expect Car5MaxUpgraded int 1
load-scene 0
frames 1
press OpenCloseTuningCarPanel
expect-text TuningPanel5/UpgradeECULevelText "ECU - LEVEL 3"
expect-text TuningPanel5/UpgradeTurboLevelText "TURBO - LEVEL 3"
expect-text TuningPanel5/UpgradeBrakesLevelText "BRAKES - LEVEL 3"
expect-text TuningPanel5/UpgradeExhaustLevelText "EXHAUST - LEVEL 3"
press Select_UpgradeExhaust
expect-hidden TuningPanel5/UpgradeExhaust1But
expect-hidden TuningPanel5/UpgradeExhaust2But
expect-hidden TuningPanel5/UpgradeExhaust3But
expect ecu1 int 0
