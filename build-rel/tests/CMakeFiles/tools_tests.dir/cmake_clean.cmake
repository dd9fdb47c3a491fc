file(REMOVE_RECURSE
  "CMakeFiles/tools_tests.dir/support/test_dialog_resources.cpp.o"
  "CMakeFiles/tools_tests.dir/support/test_dialog_resources.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/clock_command_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/clock_command_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/events_tool_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/events_tool_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/hw_command_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/hw_command_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/message_commands_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/message_commands_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/notices_tool_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/notices_tool_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/process_commands_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/process_commands_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/reg_tool_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/reg_tool_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/screenshot_command_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/screenshot_command_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/strings_tool_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/strings_tool_test.cpp.o.d"
  "CMakeFiles/tools_tests.dir/tools/window_commands_test.cpp.o"
  "CMakeFiles/tools_tests.dir/tools/window_commands_test.cpp.o.d"
  "tools_tests"
  "tools_tests.pdb"
  "tools_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/tools_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
