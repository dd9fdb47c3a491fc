file(REMOVE_RECURSE
  "libnrvnotices.a"
)
