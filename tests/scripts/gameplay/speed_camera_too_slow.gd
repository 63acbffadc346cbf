# Rolling through a camera below its limit pays nothing and says so for 2 seconds; the saved
# balance is what the driving screen shows.
set carsel int 1
set Cash int 50
load-scene 1
frames 30
expect-text MoneyText "50$"
teleport Player SpeedCam140 20
frames 30
push Player 100
wait 1
expect-shown TooSlowText
expect-hidden Cashtext
expect Cash int 50
wait 2
expect-hidden TooSlowText
