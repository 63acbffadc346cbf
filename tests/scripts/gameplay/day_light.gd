# The sun over the day: half its light at t = 0.24 and 0.74 (the middle of each 2 % fade), all
# of it at noon, none at midnight; the clock stands while the game is paused.
set carsel int 1
load-scene 1
frames 1
expect-field TimeController sunInitialIntensity == 1
set-field Time timeScale 0
set-field TimeController currentTimeOfDay 0.24
frames 1
expect-field Light intensity ~= 0.5
set-field TimeController currentTimeOfDay 0.5
frames 1
expect-field Light intensity == 1
set-field TimeController currentTimeOfDay 0.74
frames 1
expect-field Light intensity ~= 0.5
set-field TimeController currentTimeOfDay 0
frames 1
expect-field Light intensity == 0
wait 5
expect-field TimeController currentTimeOfDay == 0
# Running again: 30 s of a 120 s day is a quarter.
set-field Time timeScale 1
wait 30
expect-field TimeController currentTimeOfDay ~= 0.25
