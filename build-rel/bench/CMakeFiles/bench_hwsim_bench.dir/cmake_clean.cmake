file(REMOVE_RECURSE
  "CMakeFiles/bench_hwsim_bench.dir/hwsim_bench.cpp.o"
  "CMakeFiles/bench_hwsim_bench.dir/hwsim_bench.cpp.o.d"
  "bench_hwsim_bench"
  "bench_hwsim_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/bench_hwsim_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
