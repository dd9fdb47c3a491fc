file(REMOVE_RECURSE
  "libnrvtestsupport.a"
)
