file(REMOVE_RECURSE
  "../payload/NRVALERT.EXE"
  "../payload/NRVALERT.EXE.pdb"
  "CMakeFiles/nrvalert.dir/app/program_main.cpp.o"
  "CMakeFiles/nrvalert.dir/app/program_main.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvalert.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
