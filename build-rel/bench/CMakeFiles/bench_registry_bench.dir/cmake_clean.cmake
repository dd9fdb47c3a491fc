file(REMOVE_RECURSE
  "CMakeFiles/bench_registry_bench.dir/registry_bench.cpp.o"
  "CMakeFiles/bench_registry_bench.dir/registry_bench.cpp.o.d"
  "bench_registry_bench"
  "bench_registry_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/bench_registry_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
