# A first start: balance 0, slot 1 on display with its controls, slot 12 owned, the rest locked.
frames 2
expect-scene CarSelection
expect-text MoneyText "0$"
expect-field Cash Money == 0
expect-field CarSelectMenu CarSelView == 0
expect-shown Select1
expect-shown TuningBut1
expect-shown CarInfo1
expect-shown ColorChanger1
expect-shown Next2
expect-hidden Back1
expect-hidden Select2
expect-hidden Locked2
expect-shown FreeCashbut
expect-field CarSelectMenu locked2 == 0
expect-field CarSelectMenu locked11 == 0
expect-field CarSelectMenu locked12 == 1
expect-field CarSelectMenu locked13 == 0
expect-field VehicleCamera direction == -1
expect-field VehicleCamera orbitX == -20
expect-log "Loading Ad: rewardedVideo"
# Step to slot 2: locked, with its buy and advert controls; the back arrow to slot 1.
press Next2Vehicle
expect-field CarSelectMenu CarSelView == 2
expect carselview int 2
expect-shown Locked2
expect-shown Locked2/BuyButton
expect-shown Locked2/WatchAdButton
expect-text Locked2/PriceText "1000$"
expect-hidden Select2
expect-hidden TuningBut2
expect-shown Back1
expect-shown Next3
expect-hidden Next2
expect-hidden Select1
expect-hidden CarInfo1
expect-shown CarInfo2
# Slot 12 shows its select control without being bought.
press Next3Vehicle
press Next4Vehicle
press Next5Vehicle
press Next6Vehicle
press Next7Vehicle
press Next8Vehicle
press Next9Vehicle
press Next10Vehicle
press Next11Vehicle
press Next12Vehicle
expect-shown Select12
expect-shown TuningBut12
expect-hidden Locked12
expect-hidden Locked11
