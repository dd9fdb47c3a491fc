
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/tests/support/test_dialog_resources.cpp" "tests/CMakeFiles/tools_tests.dir/support/test_dialog_resources.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/support/test_dialog_resources.cpp.o.d"
  "/work/wt/g1/tests/tools/clock_command_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/clock_command_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/clock_command_test.cpp.o.d"
  "/work/wt/g1/tests/tools/events_tool_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/events_tool_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/events_tool_test.cpp.o.d"
  "/work/wt/g1/tests/tools/hw_command_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/hw_command_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/hw_command_test.cpp.o.d"
  "/work/wt/g1/tests/tools/message_commands_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/message_commands_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/message_commands_test.cpp.o.d"
  "/work/wt/g1/tests/tools/notices_tool_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/notices_tool_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/notices_tool_test.cpp.o.d"
  "/work/wt/g1/tests/tools/process_commands_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/process_commands_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/process_commands_test.cpp.o.d"
  "/work/wt/g1/tests/tools/reg_tool_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/reg_tool_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/reg_tool_test.cpp.o.d"
  "/work/wt/g1/tests/tools/screenshot_command_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/screenshot_command_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/screenshot_command_test.cpp.o.d"
  "/work/wt/g1/tests/tools/strings_tool_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/strings_tool_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/strings_tool_test.cpp.o.d"
  "/work/wt/g1/tests/tools/window_commands_test.cpp" "tests/CMakeFiles/tools_tests.dir/tools/window_commands_test.cpp.o" "gcc" "tests/CMakeFiles/tools_tests.dir/tools/window_commands_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/tests/CMakeFiles/nrvtestsupport.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
