# Empty compiler generated dependencies file for nrvagent_dll.
# This may be replaced when dependencies are built.
