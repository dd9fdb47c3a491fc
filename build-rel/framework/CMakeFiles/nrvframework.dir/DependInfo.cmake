
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/framework/core/cmd_target.cpp" "framework/CMakeFiles/nrvframework.dir/core/cmd_target.cpp.o" "gcc" "framework/CMakeFiles/nrvframework.dir/core/cmd_target.cpp.o.d"
  "/work/wt/g1/framework/core/object.cpp" "framework/CMakeFiles/nrvframework.dir/core/object.cpp.o" "gcc" "framework/CMakeFiles/nrvframework.dir/core/object.cpp.o.d"
  "/work/wt/g1/framework/core/win_app.cpp" "framework/CMakeFiles/nrvframework.dir/core/win_app.cpp.o" "gcc" "framework/CMakeFiles/nrvframework.dir/core/win_app.cpp.o.d"
  "/work/wt/g1/framework/dialogs/print_dialog.cpp" "framework/CMakeFiles/nrvframework.dir/dialogs/print_dialog.cpp.o" "gcc" "framework/CMakeFiles/nrvframework.dir/dialogs/print_dialog.cpp.o.d"
  "/work/wt/g1/framework/windows/frame_wnd.cpp" "framework/CMakeFiles/nrvframework.dir/windows/frame_wnd.cpp.o" "gcc" "framework/CMakeFiles/nrvframework.dir/windows/frame_wnd.cpp.o.d"
  "/work/wt/g1/framework/windows/wnd.cpp" "framework/CMakeFiles/nrvframework.dir/windows/wnd.cpp.o" "gcc" "framework/CMakeFiles/nrvframework.dir/windows/wnd.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
