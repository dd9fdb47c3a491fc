# Empty compiler generated dependencies file for nrvhci.
# This may be replaced when dependencies are built.
