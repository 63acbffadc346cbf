# save: fresh
# The free cash pays 4000 once, hides its control, and it stays hidden in later visits.
frames 1
expect-shown FreeCashbut
press FreeCash
frames 1
ad complete
frames 1
expect Cash int 4000
expect freecash int 1
expect-hidden FreeCashbut
expect-text MoneyText "4000$"
load-scene 1
load-scene 0
frames 1
expect-hidden FreeCashbut
expect Cash int 4000
