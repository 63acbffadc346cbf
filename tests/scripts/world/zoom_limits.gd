# Both scenes clamp their camera's field of view every frame to limits that hold every view the
# scene uses: the garage's 50 degrees, the chase view's 60 and the hood view's 45.
frames 5
expect-field CameraZoom fieldOfView == 50
set-field VehicleCamera fieldOfView 120
frames 1
expect-field CameraZoom fieldOfView == 75
set-field VehicleCamera fieldOfView 10
frames 1
expect-field CameraZoom fieldOfView == 30

set carsel int 1
load-scene 1
frames 30
expect-field CameraZoom fieldOfView == 60
call VehicleCamera ChangeCamera
frames 5
expect-field CameraZoom fieldOfView == 45
call VehicleCamera ChangeCamera
frames 5
expect-field CameraZoom fieldOfView == 60
set-field VehicleCamera fieldOfView 90
frames 1
expect-field CameraZoom fieldOfView == 75
