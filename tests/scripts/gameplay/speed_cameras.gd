# Driving through each speed camera for real: the car is placed 20 m before a camera, pushed to
# a speed and left to roll through it. The popup names what the wallet credits, for 2 seconds.
set carsel int 1
load-scene 1
frames 30
expect-text MoneyText "0$"

# 80 km/h camera at about 100: the lowest tier.
teleport Player SpeedCam80 20
frames 30
push Player 100
wait 1
expect-shown Cashtext
expect-text Cashtext "+300$"
expect Cash int 300
expect-text MoneyText "300$"
wait 2
expect-hidden Cashtext

# The same camera again, faster than its band: the next tier up.
teleport Player SpeedCam80 20
frames 30
push Player 160
wait 1
expect-text Cashtext "+400$"
expect Cash int 700
wait 2

# 140 km/h camera at about 170.
teleport Player SpeedCam140 20
frames 30
push Player 170
wait 1
expect-text Cashtext "+400$"
expect Cash int 1100
wait 2

# 200 km/h camera at about 230, then beyond its band at about 270.
teleport Player SpeedCam200 20
frames 30
push Player 230
wait 1
expect-text Cashtext "+1000$"
expect Cash int 2100
wait 2
teleport Player SpeedCam200 20
frames 30
push Player 270
wait 1
expect-text Cashtext "+1400$"
expect Cash int 3500
expect-hidden TooSlowText
wait 2
