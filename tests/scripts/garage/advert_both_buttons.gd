# The free cash and slot 2's WATCH AD each keep an advert of their own: both pay in one visit,
# whichever is watched first.
load-scene 0
frames 1
press FreeCash
frames 1
expect-ad shown
ad complete
frames 1
expect Cash int 4000
press Next2Vehicle
press UnlockVeh2
frames 1
expect-ad shown
ad skip
frames 1
expect locked2 int 1
# Again with a new visit, slot 2's advert first.
set freecash int 0
set locked2 int 0
set carselview int 1
load-scene 0
frames 1
press Next2Vehicle
press UnlockVeh2
frames 1
ad complete
frames 1
expect locked2 int 1
press FreeCash
frames 1
expect-ad shown
ad complete
frames 1
expect Cash int 8000
