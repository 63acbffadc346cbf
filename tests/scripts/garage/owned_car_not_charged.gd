# Buying a car that is already owned takes no money; an unowned one is paid once.
set Cash int 30000
set locked3 int 1
load-scene 0
call Cash BuyVehicle3
expect Cash int 30000
call Cash BuyVehicle4
expect Cash int 10000
expect locked4 int 1
call Cash BuyVehicle4
expect Cash int 10000
