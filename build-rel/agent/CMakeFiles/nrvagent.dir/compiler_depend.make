# Empty compiler generated dependencies file for nrvagent.
# This may be replaced when dependencies are built.
