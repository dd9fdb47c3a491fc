# Empty dependencies file for nrvstrings.
# This may be replaced when dependencies are built.
