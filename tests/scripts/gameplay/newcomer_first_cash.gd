# A newcomer's first cash: from a fresh save, DRIVE the first car and hold full throttle straight
# ahead from the spawn. The 80 km/h camera up the straight pays within 17 seconds (15.7 here).
# save: fresh
press PlayVeh1
wait 4.1
expect-scene Gameplay
hold gas 15
expect Cash int 0
hold gas 2
expect Cash int 300
expect-text Cashtext "+300$"
