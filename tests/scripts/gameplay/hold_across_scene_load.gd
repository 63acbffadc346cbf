# A control held while a scene load lands is gone when the hold ends: letting go of it is a no-op.
set carsel int 1
load-scene 1
press LoadGarage
hold HandbrakeBut 0.5
expect-scene CarSelection
