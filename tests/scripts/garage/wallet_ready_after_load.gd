# A scene that has just loaded has started: the wallet read its balance before the first call.
set Cash int 50000
load-scene 0
call Cash ColorPay
expect Cash int 49900
expect-field Cash Money == 49900
