file(REMOVE_RECURSE
  "CMakeFiles/nrvtestsupport.dir/support/background_program.cpp.o"
  "CMakeFiles/nrvtestsupport.dir/support/background_program.cpp.o.d"
  "CMakeFiles/nrvtestsupport.dir/support/screenshot_check.cpp.o"
  "CMakeFiles/nrvtestsupport.dir/support/screenshot_check.cpp.o.d"
  "CMakeFiles/nrvtestsupport.dir/support/test_machine.cpp.o"
  "CMakeFiles/nrvtestsupport.dir/support/test_machine.cpp.o.d"
  "CMakeFiles/nrvtestsupport.dir/support/wait_until.cpp.o"
  "CMakeFiles/nrvtestsupport.dir/support/wait_until.cpp.o.d"
  "libnrvtestsupport.a"
  "libnrvtestsupport.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvtestsupport.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
