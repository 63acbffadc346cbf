# The rewarded advert unlocks slot 2 with no cash spent; a skipped advert still pays.
set Cash int 50
load-scene 0
frames 1
press Next2Vehicle
press UnlockVeh2
frames 1
expect-ad shown
expect locked2 int 0
ad skip
frames 1
expect locked2 int 1
expect Cash int 50
expect-shown Select2
expect-hidden Locked2
