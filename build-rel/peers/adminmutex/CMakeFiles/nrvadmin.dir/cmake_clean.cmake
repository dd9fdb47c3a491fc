file(REMOVE_RECURSE
  "../../payload/NRVADMIN.EXE"
  "../../payload/NRVADMIN.EXE.pdb"
  "CMakeFiles/nrvadmin.dir/admin_mutex_holder.cpp.o"
  "CMakeFiles/nrvadmin.dir/admin_mutex_holder.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvadmin.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
