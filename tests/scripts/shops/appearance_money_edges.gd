# Colours cost 100 each press and 99 buys nothing; a paid horn costs 200 each time, 199 buys
# nothing; clear windows are free.
set Cash int 99
load-scene 0
frames 1
press OpenClosePaintPanel
call ColorChanger1 SetColorRed_Car
expect Cash int 99
expect CarColor1 int 0
set Cash int 100
load-scene 0
frames 1
call ColorChanger1 SetColorRed_Car
expect Cash int 0
expect CarColor1 int 6
call ColorChanger1 SetColorRed_Car
expect Cash int 0
call ColorChanger1 SetWindows0
expect Windows1 int 1
set Cash int 199
load-scene 0
frames 1
call ColorChanger1 SetCar1Horn4
expect Cash int 199
expect Car1Horn int 0
set Cash int 200
load-scene 0
frames 1
call ColorChanger1 SetCar1Horn4
expect Cash int 0
expect Car1Horn int 4
