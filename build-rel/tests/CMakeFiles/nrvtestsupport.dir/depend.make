# Empty dependencies file for nrvtestsupport.
# This may be replaced when dependencies are built.
