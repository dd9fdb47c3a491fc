# Empty compiler generated dependencies file for nrvalert.
# This may be replaced when dependencies are built.
