# The real play loop on the road as every drive starts, at midnight with the headlights on: a
# returning player's drive, throttle held up the long straight for 15 s. Run it pinned to two
# cores at 1280x720:
#   SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$(mktemp -d) taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" \
#       build/src/garage-drive --script bench/render/play_night.gd --frame-report
set Tutorial_int int 1
set carsel int 1
load-scene 1
hold gas 15
