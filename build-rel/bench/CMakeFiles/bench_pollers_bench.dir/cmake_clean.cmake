file(REMOVE_RECURSE
  "CMakeFiles/bench_pollers_bench.dir/pollers_bench.cpp.o"
  "CMakeFiles/bench_pollers_bench.dir/pollers_bench.cpp.o.d"
  "bench_pollers_bench"
  "bench_pollers_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/bench_pollers_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
