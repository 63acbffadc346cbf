# An ambulance job on the driving screen: the job panel in the hospital's bay, the patient beside
# the road with the pick-up button, and the drop-off control on the hospital's marker. Take them
# at each size and rename them, e.g. for 2340x1080:
#   xvfb-run -a -s "-screen 0 2340x1080x24" build/src/garage-drive --size 2340x1080 \
#       --script docs/ambulance-job-screenshots.gd
#   for f in panel patient drop-off; do mv docs/ambulance-$f.png docs/ambulance-$f-2340x1080.png; done
set carsel int 1
load-scene 1
frames 30
teleport Player HospitalPick 3
frames 60
screenshot docs/ambulance-panel.png

# Job 3's patient waits on the right verge 150 m up the straight: pull up beside them.
press GetMission3
frames 2
teleport Player 4 -39.5 143 0
frames 90
expect-shown PickPatientBut
screenshot docs/ambulance-patient.png

press PickIt
frames 2
teleport Player DropPatient 2
wait 3.1
expect-shown DropOffBut
screenshot docs/ambulance-drop-off.png
