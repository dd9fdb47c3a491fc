file(REMOVE_RECURSE
  "CMakeFiles/nrvnotices.dir/notice.cpp.o"
  "CMakeFiles/nrvnotices.dir/notice.cpp.o.d"
  "CMakeFiles/nrvnotices.dir/notice_recorder.cpp.o"
  "CMakeFiles/nrvnotices.dir/notice_recorder.cpp.o.d"
  "CMakeFiles/nrvnotices.dir/notice_store.cpp.o"
  "CMakeFiles/nrvnotices.dir/notice_store.cpp.o.d"
  "libnrvnotices.a"
  "libnrvnotices.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvnotices.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
