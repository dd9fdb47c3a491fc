file(REMOVE_RECURSE
  "../../payload/NRVDMIEV.DLL"
  "../../payload/NRVDMIEV.DLL.pdb"
  "CMakeFiles/nrvdmiev_dll.dir/dmi_event.cpp.o"
  "CMakeFiles/nrvdmiev_dll.dir/dmi_event.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvdmiev_dll.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
