# The first drive marks the tutorial as seen after 2 seconds of game time, not before; the card
# stays up meanwhile. The next drive starts without the card.
set carsel int 1
expect Tutorial_int int 0
load-scene 1
wait 1.9
expect Tutorial_int int 0
expect-shown TutorialPanel
wait 0.2
expect Tutorial_int int 1
expect-shown TutorialPanel

load-scene 1
frames 2
expect-hidden TutorialPanel
expect Tutorial_int int 1
