# Empty compiler generated dependencies file for nrvadmin.
# This may be replaced when dependencies are built.
