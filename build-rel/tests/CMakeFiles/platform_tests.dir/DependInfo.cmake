
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/tests/platform/advapi32/event_log_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/advapi32/event_log_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/advapi32/event_log_test.cpp.o.d"
  "/work/wt/g1/tests/platform/advapi32/registry_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/advapi32/registry_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/advapi32/registry_test.cpp.o.d"
  "/work/wt/g1/tests/platform/base/case_fold_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/base/case_fold_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/base/case_fold_test.cpp.o.d"
  "/work/wt/g1/tests/platform/base/command_line_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/base/command_line_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/base/command_line_test.cpp.o.d"
  "/work/wt/g1/tests/platform/gdi32/gdi_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/gdi32/gdi_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/gdi32/gdi_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/file_time_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/file_time_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/file_time_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/files_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/files_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/files_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/format_message_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/format_message_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/format_message_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/machine_time_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/machine_time_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/machine_time_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/message_table_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/message_table_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/message_table_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/modules_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/modules_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/modules_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/processes_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/processes_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/processes_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/sync_objects_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/sync_objects_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/sync_objects_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/system_info_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/system_info_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/system_info_test.cpp.o.d"
  "/work/wt/g1/tests/platform/kernel32/threads_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/threads_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/kernel32/threads_test.cpp.o.d"
  "/work/wt/g1/tests/platform/machine/machine_db_open_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/machine/machine_db_open_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/machine/machine_db_open_test.cpp.o.d"
  "/work/wt/g1/tests/platform/machine/machine_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/machine/machine_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/machine/machine_test.cpp.o.d"
  "/work/wt/g1/tests/platform/machine/paths_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/machine/paths_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/machine/paths_test.cpp.o.d"
  "/work/wt/g1/tests/platform/setup/machine_install_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/setup/machine_install_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/setup/machine_install_test.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/broadcast_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/broadcast_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/broadcast_test.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/dialogs_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/dialogs_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/dialogs_test.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/message_box_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/message_box_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/message_box_test.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/messages_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/messages_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/messages_test.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/timers_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/timers_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/timers_test.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/window_pictures_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/window_pictures_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/window_pictures_test.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/window_test_support.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/window_test_support.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/window_test_support.cpp.o.d"
  "/work/wt/g1/tests/platform/user32/windows_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/user32/windows_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/user32/windows_test.cpp.o.d"
  "/work/wt/g1/tests/platform/version/version_info_test.cpp" "tests/CMakeFiles/platform_tests.dir/platform/version/version_info_test.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/platform/version/version_info_test.cpp.o.d"
  "/work/wt/g1/tests/support/test_dialog_resources.cpp" "tests/CMakeFiles/platform_tests.dir/support/test_dialog_resources.cpp.o" "gcc" "tests/CMakeFiles/platform_tests.dir/support/test_dialog_resources.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/tests/CMakeFiles/nrvtestsupport.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
