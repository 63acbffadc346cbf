# args: --ads offline
# Offline, the advert buttons do nothing and stay available.
load-scene 0
frames 1
press FreeCash
frames 2
expect-ad none
expect freecash int 0
expect-shown FreeCashbut
press Next2Vehicle
press UnlockVeh2
frames 2
expect locked2 int 0
expect-shown Locked2/WatchAdButton
press UnlockVeh2
