
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/tests/agent/alert_app_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/alert_app_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/alert_app_test.cpp.o.d"
  "/work/wt/g1/tests/agent/alert_capture.cpp" "tests/CMakeFiles/agent_tests.dir/agent/alert_capture.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/alert_capture.cpp.o.d"
  "/work/wt/g1/tests/agent/alert_catalogue_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/alert_catalogue_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/alert_catalogue_test.cpp.o.d"
  "/work/wt/g1/tests/agent/alert_dispatcher_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/alert_dispatcher_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/alert_dispatcher_test.cpp.o.d"
  "/work/wt/g1/tests/agent/alert_settings_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/alert_settings_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/alert_settings_test.cpp.o.d"
  "/work/wt/g1/tests/agent/asset_formatting_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/asset_formatting_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/asset_formatting_test.cpp.o.d"
  "/work/wt/g1/tests/agent/command_line_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/command_line_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/command_line_test.cpp.o.d"
  "/work/wt/g1/tests/agent/configuration_checks_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/configuration_checks_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/configuration_checks_test.cpp.o.d"
  "/work/wt/g1/tests/agent/device_poller_support.cpp" "tests/CMakeFiles/agent_tests.dir/agent/device_poller_support.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/device_poller_support.cpp.o.d"
  "/work/wt/g1/tests/agent/device_pollers_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/device_pollers_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/device_pollers_test.cpp.o.d"
  "/work/wt/g1/tests/agent/device_record_fields_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/device_record_fields_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/device_record_fields_test.cpp.o.d"
  "/work/wt/g1/tests/agent/device_record_rules_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/device_record_rules_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/device_record_rules_test.cpp.o.d"
  "/work/wt/g1/tests/agent/dmi_event_argument_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/dmi_event_argument_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/dmi_event_argument_test.cpp.o.d"
  "/work/wt/g1/tests/agent/event_log_reporting_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/event_log_reporting_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/event_log_reporting_test.cpp.o.d"
  "/work/wt/g1/tests/agent/event_strings_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/event_strings_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/event_strings_test.cpp.o.d"
  "/work/wt/g1/tests/agent/failing_allocations.cpp" "tests/CMakeFiles/agent_tests.dir/agent/failing_allocations.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/failing_allocations.cpp.o.d"
  "/work/wt/g1/tests/agent/fake_hardware_interface.cpp" "tests/CMakeFiles/agent_tests.dir/agent/fake_hardware_interface.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/fake_hardware_interface.cpp.o.d"
  "/work/wt/g1/tests/agent/hardware_interface_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/hardware_interface_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/hardware_interface_test.cpp.o.d"
  "/work/wt/g1/tests/agent/hardware_probe_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/hardware_probe_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/hardware_probe_test.cpp.o.d"
  "/work/wt/g1/tests/agent/main_frame_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/main_frame_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/main_frame_test.cpp.o.d"
  "/work/wt/g1/tests/agent/memory_change_formatting_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/memory_change_formatting_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/memory_change_formatting_test.cpp.o.d"
  "/work/wt/g1/tests/agent/memory_module_info_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/memory_module_info_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/memory_module_info_test.cpp.o.d"
  "/work/wt/g1/tests/agent/monitor_window_fixture.cpp" "tests/CMakeFiles/agent_tests.dir/agent/monitor_window_fixture.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/monitor_window_fixture.cpp.o.d"
  "/work/wt/g1/tests/agent/platform_checks_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/platform_checks_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/platform_checks_test.cpp.o.d"
  "/work/wt/g1/tests/agent/privilege_checks_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/privilege_checks_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/privilege_checks_test.cpp.o.d"
  "/work/wt/g1/tests/agent/reg_key32_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/reg_key32_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/reg_key32_test.cpp.o.d"
  "/work/wt/g1/tests/agent/registry_values.cpp" "tests/CMakeFiles/agent_tests.dir/agent/registry_values.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/registry_values.cpp.o.d"
  "/work/wt/g1/tests/agent/scsi_ecc_pollers_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/scsi_ecc_pollers_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/scsi_ecc_pollers_test.cpp.o.d"
  "/work/wt/g1/tests/agent/string_table_test.cpp" "tests/CMakeFiles/agent_tests.dir/agent/string_table_test.cpp.o" "gcc" "tests/CMakeFiles/agent_tests.dir/agent/string_table_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/agent/CMakeFiles/nrvagent.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/tests/CMakeFiles/nrvtestsupport.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/agent/CMakeFiles/nrvstrings.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/framework/CMakeFiles/nrvframework.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
