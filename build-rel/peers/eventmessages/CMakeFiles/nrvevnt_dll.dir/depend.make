# Empty dependencies file for nrvevnt_dll.
# This may be replaced when dependencies are built.
