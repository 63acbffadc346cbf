# save: fresh
# Winter is locked on a first drive and nothing is swapped; the advert behind the lock unlocks
# it (skipping still counts), and the next start of the drive hides the lock and is winter again.
set carsel int 1
load-scene 1
frames 1
expect-field ChangeSeasons season == 0
expect season int 0
press OpenMenu
press ShowOptions
press ShowPage2
expect-shown UnlockWinterPanel
press SetSummer
expect season int 1
press UnlockWinter
frames 1
expect-ad shown
ad skip
frames 1
expect-hidden UnlockWinterPanel
expect-shown WinterBut
expect unlockwinter int 1
expect season int 2
expect-field ChangeSeasons season == 2
# Back to summer and winter again through the controls, then a new start of the scene.
press SetSummer
press SetWinter
expect season int 2
load-scene 1
frames 1
expect-field ChangeSeasons unlockwinter == 1
expect-field ChangeSeasons season == 2
press OpenMenu
press ShowOptions
press ShowPage2
expect-hidden UnlockWinterPanel
expect-shown WinterBut
