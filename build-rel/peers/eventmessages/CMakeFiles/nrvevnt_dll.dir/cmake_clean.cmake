file(REMOVE_RECURSE
  "../../payload/NrvEvnt.Dll"
  "../../payload/NrvEvnt.Dll.pdb"
  "CMakeFiles/nrvevnt_dll.dir/event_messages.cpp.o"
  "CMakeFiles/nrvevnt_dll.dir/event_messages.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvevnt_dll.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
