file(REMOVE_RECURSE
  "CMakeFiles/bench_modules_files.dir/modules_files.cpp.o"
  "CMakeFiles/bench_modules_files.dir/modules_files.cpp.o.d"
  "bench_modules_files"
  "bench_modules_files.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/bench_modules_files.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
