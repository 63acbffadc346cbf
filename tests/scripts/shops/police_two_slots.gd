# Each car's panel refreshes its own police controls: a change on slot 4 after one on slot 3 in the
# same visit reaches slot 4's panel and leaves slot 3's keys alone.
set carselview int 3
set locked3 int 1
set locked4 int 1
load-scene 0
frames 1
press OpenCloseTuningCarPanel
frames 1
press MakePoliceCar
expect-shown TuningPanel3/PolicePanel/PoliceOFF
press Next4Vehicle
frames 1
press OpenCloseTuningCarPanel
frames 1
expect-hidden TuningPanel4/PolicePanel
press MakePoliceCar
expect-shown TuningPanel4/PolicePanel/PoliceOFF
press DisablePolice
expect-shown TuningPanel4/PolicePanel/PoliceON
expect-hidden TuningPanel4/PolicePanel/PoliceOFF
expect Car4PoliceActive int 0
expect Car3PoliceActive int 1
expect Car3Police int 1
