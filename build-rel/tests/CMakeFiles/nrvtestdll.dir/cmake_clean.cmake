file(REMOVE_RECURSE
  "../payload/TESTVER.DLL"
  "../payload/TESTVER.DLL.pdb"
  "CMakeFiles/nrvtestdll.dir/support/test_version_dll.cpp.o"
  "CMakeFiles/nrvtestdll.dir/support/test_version_dll.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvtestdll.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
