file(REMOVE_RECURSE
  "CMakeFiles/bench_event_log_bench.dir/event_log_bench.cpp.o"
  "CMakeFiles/bench_event_log_bench.dir/event_log_bench.cpp.o.d"
  "bench_event_log_bench"
  "bench_event_log_bench.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/bench_event_log_bench.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
