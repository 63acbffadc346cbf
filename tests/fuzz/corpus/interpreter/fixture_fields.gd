frames 1
set-field Counter count 3
set-field Counter speed -0.5
expect-field Counter count >= 3
print Counter speed
print Time timeScale
tap next
frames 1
