# Empty dependencies file for nrvtestprog.
# This may be replaced when dependencies are built.
