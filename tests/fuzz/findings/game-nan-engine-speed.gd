set carsel int 5
set locked5 int 1
load-scene 1
frames 1
push Vehicle5 1e7
hold gas 2
