set-field Counter count 1e10
print Counter count
