# Empty dependencies file for nrvmachine.
# This may be replaced when dependencies are built.
