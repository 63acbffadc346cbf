tap select
frames 2
