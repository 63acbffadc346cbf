# With 999 buying slot 2 does nothing; with exactly 1000 it unlocks slot 2 and leaves 0.
set Cash int 999
load-scene 0
frames 1
press Next2Vehicle
press BuyVehicle2
expect-field Cash Money == 999
expect locked2 int 0
expect-shown Locked2
expect-hidden Select2
call Cash Add500
expect-field Cash Money == 1299
call Cash ColorPay
call Cash ColorPay
call Cash ColorPay
expect-field Cash Money == 999
call Cash Add500
call Cash ColorPay
call Cash ColorPay
expect-field Cash Money == 1099
call Cash ColorPay
expect Cash int 999
set Cash int 1000
load-scene 0
frames 1
# The garage reopens on slot 2, the last one displayed.
expect-field CarSelectMenu CarSelView == 2
press BuyVehicle2
expect-field Cash Money == 0
expect Cash int 0
expect locked2 int 1
expect-shown Select2
expect-shown TuningBut2
expect-hidden Locked2
frames 1
expect-text MoneyText "0$"
