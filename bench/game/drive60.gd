# A 60 s drive for the speed and memory figures: the first car on the road, throttle held.
set carsel int 5
load-scene 1
hold gas 60
