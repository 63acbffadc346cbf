# While the black and loading screens are up, the browsing keys reach nothing beneath them: the
# next garage visit opens on the slot the player last saw.
set locked3 int 1
set carselview int 3
load-scene 0
frames 1
tap select
expect-shown BlackScreen
tap next
tap next
expect carselview int 3
frames 120
expect-shown LoadingScreen
tap next
tap select
expect carselview int 3
frames 120
expect-scene Gameplay
expect carsel int 3
