file(REMOVE_RECURSE
  "CMakeFiles/layering_tests.dir/layering/include_layering_test.cpp.o"
  "CMakeFiles/layering_tests.dir/layering/include_layering_test.cpp.o.d"
  "layering_tests"
  "layering_tests.pdb"
  "layering_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/layering_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
