# Leaving the first drive within 2 seconds leaves the tutorial unseen: the next drive shows the
# card again and runs the full 2 seconds once more. A paused game does not count the time.
set carsel int 1
load-scene 1
wait 1.5
load-scene 0
frames 5
expect Tutorial_int int 0
load-scene 1
frames 2
expect-shown TutorialPanel
set-field Time timeScale 0
wait 3
expect Tutorial_int int 0
set-field Time timeScale 1
wait 1.9
expect Tutorial_int int 0
wait 0.2
expect Tutorial_int int 1
