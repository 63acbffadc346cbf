# A whole ambulance job: chosen at the hospital, the patient collected beside the road, dropped
# off in the hospital's bay and paid once, with "+1000$" in the shared popup for 2 seconds.
set carsel int 1
load-scene 1
frames 30
expect-hidden MapPatient
expect-hidden DropPatient

# Choosing closes the panel and hides the job point; the patient shows on the minimap's rim.
teleport Player HospitalPick
frames 5
press GetMission3
frames 2
expect mission int 3
expect-hidden MissionsPanel1
expect-hidden HospitalPick
expect-shown MapPatient
expect-shown Patient

# The bay holds no drop-off before the patient is aboard.
teleport Player DropPatient
frames 10
expect-hidden DropOffBut

# Driving up to the patient offers the pick-up; driving on takes it away.
teleport Player Patient 10
frames 30
expect-hidden PickPatientBut
push Player 20
wait 1.5
expect-shown PickPatientBut
push Player 60
wait 2
expect-hidden PickPatientBut
teleport Player Patient 10
frames 30
push Player 20
wait 1.5
press PickIt
frames 1
expect-shown GoToHospitalText
expect-hidden PickPatientBut
expect-hidden Patient
expect-hidden MapPatient
expect-shown DropPatient
wait 3.1
expect-hidden GoToHospitalText

# The pick-up volume went with the patient: back there, no button.
teleport Player Patient 10
frames 30
push Player 20
wait 1.5
expect-hidden PickPatientBut

# The drop-off control shows only inside the marker's area.
teleport Player DropPatient 15
frames 10
expect-hidden DropOffBut
teleport Player DropPatient
frames 10
expect-shown DropOffBut
expect Cash int 0
press FinishMission1
frames 1
expect Cash int 1000
expect-text MoneyText "1000$"
expect-shown Cashtext
expect-text Cashtext "+1000$"
expect-hidden DropOffBut
expect-hidden DropPatient
expect-shown HospitalPick
wait 2.1
expect-hidden Cashtext
expect Cash int 1000
expect mission int 3
