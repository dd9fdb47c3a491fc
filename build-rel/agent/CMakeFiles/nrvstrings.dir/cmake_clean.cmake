file(REMOVE_RECURSE
  "CMakeFiles/nrvstrings.dir/res/string_table.cpp.o"
  "CMakeFiles/nrvstrings.dir/res/string_table.cpp.o.d"
  "libnrvstrings.a"
  "libnrvstrings.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvstrings.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
