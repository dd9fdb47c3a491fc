# Empty dependencies file for nrvnotices.
# This may be replaced when dependencies are built.
