file(REMOVE_RECURSE
  "CMakeFiles/framework_tests.dir/framework/message_map_test.cpp.o"
  "CMakeFiles/framework_tests.dir/framework/message_map_test.cpp.o.d"
  "CMakeFiles/framework_tests.dir/framework/win_app_test.cpp.o"
  "CMakeFiles/framework_tests.dir/framework/win_app_test.cpp.o.d"
  "framework_tests"
  "framework_tests.pdb"
  "framework_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/framework_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
