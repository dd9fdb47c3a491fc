# Empty dependencies file for nrvplatform.
# This may be replaced when dependencies are built.
