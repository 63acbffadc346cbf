# Converting slot 3 to a police car is free and switches its equipment on; switching it off keeps
# the conversion; after a restart the make-police control stays hidden and the panel offers ON.
set Cash int 0
set carselview int 3
set locked3 int 1
load-scene 0
frames 1
press OpenCloseTuningCarPanel
press MakePoliceCar
expect Cash int 0
expect Car3Police int 1
expect Car3PoliceActive int 1
expect-hidden TuningPanel3/MakePoliceCar3But
expect-shown TuningPanel3/PolicePanel/PoliceOFF
expect-hidden TuningPanel3/PolicePanel/PoliceON
press DisablePolice
expect Car3PoliceActive int 0
expect Car3Police int 1
expect-shown TuningPanel3/PolicePanel/PoliceON
load-scene 0
frames 1
press OpenCloseTuningCarPanel
frames 1
expect-hidden TuningPanel3/MakePoliceCar3But
expect-shown TuningPanel3/PolicePanel
expect-shown TuningPanel3/PolicePanel/PoliceON
