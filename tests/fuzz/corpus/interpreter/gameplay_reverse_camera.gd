# Holding the brake at a standstill selects reverse: the rear view comes on; driving off
# forward shifts out of reverse and the rear view goes off.
set carsel int 10
load-scene 1
frames 30
expect-hidden BackCam_RenderTex
expect-hidden Vehicle10/Back_Cam
hold brake 1
expect-field VehicleController direction == -1
expect-field VehicleController cammars == 2
expect-shown BackCam_RenderTex
expect-shown Vehicle10/Back_Cam
expect-field VehicleController reversingSoundVolume == 0
hold gas 1
expect-field VehicleController direction == 1
expect-field VehicleController cammars == 0
expect-hidden BackCam_RenderTex
expect-hidden Vehicle10/Back_Cam
