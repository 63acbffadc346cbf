# The first run's card goes when tapped, or by itself after 15 seconds; a key holding anything
# but exactly 1 leaves it up.
set carsel int 1
set Tutorial_int int 2
load-scene 1
frames 2
expect-shown TutorialPanel
press Dismiss
expect-hidden TutorialPanel

set Tutorial_int int 0
load-scene 1
wait 14.9
expect-shown TutorialPanel
wait 0.2
expect-hidden TutorialPanel
