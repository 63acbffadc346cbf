# The hospital's job point shows the first job panel and the second in turn, one per visit: the
# flip waits half a second, so a visit never shows both, and the turn is saved for later games.
# save: fresh
set carsel int 1
load-scene 1
frames 30
expect misspanel int 0

# First visit: jobs 1 to 5.
teleport Player HospitalPick
frames 5
expect-shown MissionsPanel1
expect-hidden MissionsPanel2
expect-shown MissionsPanel1/Job5
wait 1
expect misspanel int 1
expect-hidden MissionsPanel2
teleport Player HospitalPick 15
frames 5
expect-hidden MissionsPanel1
expect-hidden MissionsPanel2

# Second visit: jobs 6 to 10.
teleport Player HospitalPick
frames 5
expect-hidden MissionsPanel1
expect-shown MissionsPanel2
expect-shown MissionsPanel2/Job10
wait 1
expect misspanel int 0
teleport Player HospitalPick 15
frames 5
expect-hidden MissionsPanel2

# The third visit, in a new drive: the first panel again.
load-scene 1
frames 30
teleport Player HospitalPick
frames 5
expect-shown MissionsPanel1
expect-hidden MissionsPanel2
wait 1
expect misspanel int 1
