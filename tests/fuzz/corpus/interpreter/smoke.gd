# A short tour: the garage opens, steps through two cars and hands over to the gameplay scene.
frames 2
expect-scene CarSelection
press Next2Vehicle
press Back1Vehicle
press PlayVeh1
wait 4.1
expect-scene Gameplay
expect carsel int 1
