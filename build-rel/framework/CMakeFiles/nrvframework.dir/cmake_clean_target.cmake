file(REMOVE_RECURSE
  "libnrvframework.a"
)
