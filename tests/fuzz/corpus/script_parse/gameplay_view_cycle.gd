# Cycling the views writes "cam", narrows the cockpit view to 45 degrees after 0.02 s, and
# offers the cabin-light buttons only in the cockpit view.
set carsel int 7
load-scene 1
frames 1
expect-hidden CabinLightButtons
press ChangeCamera
expect cam int 1
expect-shown CabinLightButtons
expect-field VehicleCamera currentcamfov == 60
frames 1
expect-field VehicleCamera fieldOfView == 60
frames 1
expect-field VehicleCamera fieldOfView == 45
press ChangeCamera
expect-field VehicleCamera cameraMode == 2
expect-field VehicleCamera fieldOfView == 60
press ChangeCamera
press ChangeCamera
press ChangeCamera
expect-field VehicleCamera cameraMode == 5
expect cam int 1
expect-shown CabinLightButtons
press ChangeCamera
expect-field VehicleCamera cameraMode == 0
expect cam int 2
expect-hidden CabinLightButtons
# The keyboard's camera key moves on one view per press.
hold camera 0.5
expect-field VehicleCamera cameraMode == 1
