# Choosing a second job while one runs takes the first job's patient away: a patient left on
# the map could never be dropped off, and the minimap would point at it for ever.
set carsel int 1
load-scene 1
frames 30
teleport Player HospitalPick
frames 5
press GetMission1
frames 1
expect-hidden MissionsPanel1
expect-hidden MissionsPanel2
# The panel has closed; its control is still reachable the way a quick second tap was.
call Pickjob GetMission2
frames 1
expect mission int 2

# Collect and deliver the second job's patient: nothing of the first is left behind.
teleport Player Patient 10
frames 30
push Player 20
wait 1.5
press PickIt
frames 1
expect-hidden MapPatient
teleport Player DropPatient
frames 10
press FinishMission1
frames 2
expect Cash int 1000
expect-hidden MapPatient
expect-shown HospitalPick
