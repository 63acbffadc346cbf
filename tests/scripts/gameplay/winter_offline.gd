# args: --ads offline
# Without adverts the unlock control does nothing and stays offered.
set carsel int 1
load-scene 1
frames 1
press OpenMenu
press ShowOptions
press ShowPage2
press UnlockWinter
frames 5
expect-ad none
expect-shown UnlockWinterPanel
expect unlockwinter int 0
expect season int 0
