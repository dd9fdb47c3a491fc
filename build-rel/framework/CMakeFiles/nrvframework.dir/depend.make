# Empty dependencies file for nrvframework.
# This may be replaced when dependencies are built.
