set Cash int 50000
press Next
expect-scene Bare
expect-field Counter count == 5
load-scene 0
call Counter Toggle
hold AddButton 0.5
tap next
set-field Time timeScale 0.5
wait 0.25
expect-shown Title
