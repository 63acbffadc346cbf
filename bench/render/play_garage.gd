# The real play loop in the garage, for its frame times: the showroom turning the first car for
# 12 s. Run it pinned to two cores at 1280x720:
#   SDL_AUDIODRIVER=dummy XDG_DATA_HOME=$(mktemp -d) taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" \
#       build/src/garage-drive --script bench/render/play_garage.gd --frame-report
set carsel int 1
load-scene 0
wait 12
