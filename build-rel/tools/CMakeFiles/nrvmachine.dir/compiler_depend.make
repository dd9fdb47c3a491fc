# Empty compiler generated dependencies file for nrvmachine.
# This may be replaced when dependencies are built.
