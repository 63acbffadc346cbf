# Choosing slot 4: "carsel" saved, 2 s black screen, 2 s loading screen, then the gameplay scene;
# "carselview" keeps the last slot navigation displayed. A paused game comes back at normal speed.
set locked4 int 1
set carselview int 4
load-scene 0
frames 1
expect-field CarSelectMenu CarSelView == 4
press Next5Vehicle
press Back4Vehicle
press PlayVeh4
expect carsel int 4
expect carselview int 4
expect-shown BlackScreen
expect-hidden LoadingScreen
frames 119
expect-shown BlackScreen
frames 1
expect-hidden BlackScreen
expect-shown LoadingScreen
frames 119
expect-scene CarSelection
frames 1
expect-scene Gameplay
expect carsel int 4
expect carselview int 4
