# Empty compiler generated dependencies file for nrvtestdll.
# This may be replaced when dependencies are built.
