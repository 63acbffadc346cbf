# save: fresh
# The real save file takes and keeps writes across a scene load.
set locked5 int 1
load-scene 1
expect locked5 int 1
