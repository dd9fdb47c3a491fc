file(REMOVE_RECURSE
  "../../payload/NRVAGENT.DLL"
  "../../payload/NRVAGENT.DLL.pdb"
  "CMakeFiles/nrvagent_dll.dir/snmp_extension.cpp.o"
  "CMakeFiles/nrvagent_dll.dir/snmp_extension.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvagent_dll.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
