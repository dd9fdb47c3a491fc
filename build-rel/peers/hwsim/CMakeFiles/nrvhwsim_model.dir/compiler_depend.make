# Empty compiler generated dependencies file for nrvhwsim_model.
# This may be replaced when dependencies are built.
