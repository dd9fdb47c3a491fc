file(REMOVE_RECURSE
  "CMakeFiles/nrvframework.dir/core/cmd_target.cpp.o"
  "CMakeFiles/nrvframework.dir/core/cmd_target.cpp.o.d"
  "CMakeFiles/nrvframework.dir/core/object.cpp.o"
  "CMakeFiles/nrvframework.dir/core/object.cpp.o.d"
  "CMakeFiles/nrvframework.dir/core/win_app.cpp.o"
  "CMakeFiles/nrvframework.dir/core/win_app.cpp.o.d"
  "CMakeFiles/nrvframework.dir/dialogs/print_dialog.cpp.o"
  "CMakeFiles/nrvframework.dir/dialogs/print_dialog.cpp.o.d"
  "CMakeFiles/nrvframework.dir/windows/frame_wnd.cpp.o"
  "CMakeFiles/nrvframework.dir/windows/frame_wnd.cpp.o.d"
  "CMakeFiles/nrvframework.dir/windows/wnd.cpp.o"
  "CMakeFiles/nrvframework.dir/windows/wnd.cpp.o.d"
  "libnrvframework.a"
  "libnrvframework.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvframework.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
