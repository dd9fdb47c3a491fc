file(REMOVE_RECURSE
  "../../payload/NRVHCI.DLL"
  "../../payload/NRVHCI.DLL.pdb"
  "CMakeFiles/nrvhci.dir/nrvhci/live_description.cpp.o"
  "CMakeFiles/nrvhci.dir/nrvhci/live_description.cpp.o.d"
  "CMakeFiles/nrvhci.dir/nrvhci/nrvhci_exports.cpp.o"
  "CMakeFiles/nrvhci.dir/nrvhci/nrvhci_exports.cpp.o.d"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvhci.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
