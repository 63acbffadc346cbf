# The real play loop on the road, for its frame times: a returning player's drive at noon, throttle
# held up the long straight for 15 s, sound on (SDL's dummy device still mixes). Run it pinned to
# two cores at 1280x720:
#   SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$(mktemp -d) taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" \
#       build/src/garage-drive --script bench/render/play_drive.gd --frame-report
set Tutorial_int int 1
set carsel int 1
load-scene 1
set-field TimeController currentTimeOfDay 0.5
set-field TimeController timeMultiplier 0
hold gas 15
