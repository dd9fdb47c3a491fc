file(REMOVE_RECURSE
  "libnrvhwsim_model.a"
)
