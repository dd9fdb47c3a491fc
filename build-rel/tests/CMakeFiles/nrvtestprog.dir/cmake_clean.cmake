file(REMOVE_RECURSE
  "../payload/TESTPROG.EXE"
  "../payload/TESTPROG.EXE.pdb"
  "CMakeFiles/nrvtestprog.dir/support/test_program.cpp.o"
  "CMakeFiles/nrvtestprog.dir/support/test_program.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvtestprog.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
