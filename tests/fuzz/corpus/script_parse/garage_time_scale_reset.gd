# Entering the garage from a paused game starts with time running at normal speed.
load-scene 1
set-field Time timeScale 0
frames 5
expect-field Time timeScale == 0
load-scene 0
frames 1
expect-field Time timeScale == 1
