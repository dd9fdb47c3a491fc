file(REMOVE_RECURSE
  "CMakeFiles/bench_window_messages.dir/window_messages.cpp.o"
  "CMakeFiles/bench_window_messages.dir/window_messages.cpp.o.d"
  "bench_window_messages"
  "bench_window_messages.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/bench_window_messages.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
