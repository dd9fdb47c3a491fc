# Empty compiler generated dependencies file for nrvdmiev_dll.
# This may be replaced when dependencies are built.
