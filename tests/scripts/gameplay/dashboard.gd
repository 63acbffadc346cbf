# The dashboard on a real drive: the saved unit comes back, the gauges follow the car, the
# fuel text reads the tank, and the left/right touch buttons steer.
set carsel int 1
set speedunit int 1
load-scene 1
frames 30
expect-field VehicleSettings units == 1
call SpeedUnitSetting SetKMH
expect speedunit int 0
frames 1
expect-text GearLabel "1"
expect-text FuelText "62%"
hold GasBut 3
expect-field DashboardInputs KMH > 30
expect-hidden recordingLabel
call MobileControlScheme SetButtons
expect-hidden UI_Steering
expect-shown SteerLeftBut
hold SteerLeftBut 0.5
expect-field VehicleController steerInput < -0.5
call DashboardDisplay SetDisplayType3
frames 1
expect-hidden Gauges
expect-hidden SteerLeftBut
call DashboardDisplay SetDisplayType0
frames 1
expect-shown KMHLabel
