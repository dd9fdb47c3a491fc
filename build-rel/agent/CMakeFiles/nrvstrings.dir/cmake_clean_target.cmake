file(REMOVE_RECURSE
  "libnrvstrings.a"
)
