file(REMOVE_RECURSE
  "libnrvagent.a"
)
