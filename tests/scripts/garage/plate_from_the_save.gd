# A plate saved longer than the field allows shows its first ten characters, on the car and in
# the field, and stays saved as it was. The field takes no control characters (a tab here).
set licensepl string "ÄBC-123-XYÄ and far more than a plate holds"
load-scene 0
frames 1
expect-text Vehicle1/LicensePlateObj "ÄBC-123-XY"
expect-text user_input "ÄBC-123-XY"
expect licensepl string "ÄBC-123-XYÄ and far more than a plate holds"
type user_input "GD	26"
expect-text user_input "GD26"
expect-text Vehicle1/LicensePlateObj "GD26"
expect licensepl string "GD26"
