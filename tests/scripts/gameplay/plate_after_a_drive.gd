# Back in the garage after a drive, the plate field shows the saved plate, not an empty box that
# would save an empty plate on Return.
set carsel int 1
set licensepl string "GD 26"
load-scene 0
frames 1
expect-text user_input "GD 26"
type user_input "B 123 XY"
load-scene 1
frames 30
expect-text Vehicle1/LicensePlateObj "B 123 XY"
load-scene 0
frames 1
expect-text user_input "B 123 XY"
expect-text Vehicle1/LicensePlateObj "B 123 XY"
expect licensepl string "B 123 XY"
