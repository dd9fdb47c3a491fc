
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/agent/alerts/alert_catalogue.cpp" "agent/CMakeFiles/nrvagent.dir/alerts/alert_catalogue.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alerts/alert_catalogue.cpp.o.d"
  "/work/wt/g1/agent/alerts/alert_dispatcher.cpp" "agent/CMakeFiles/nrvagent.dir/alerts/alert_dispatcher.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alerts/alert_dispatcher.cpp.o.d"
  "/work/wt/g1/agent/alerts/dmi_event_notification.cpp" "agent/CMakeFiles/nrvagent.dir/alerts/dmi_event_notification.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alerts/dmi_event_notification.cpp.o.d"
  "/work/wt/g1/agent/alerts/event_log_reporting.cpp" "agent/CMakeFiles/nrvagent.dir/alerts/event_log_reporting.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alerts/event_log_reporting.cpp.o.d"
  "/work/wt/g1/agent/alerts/event_strings.cpp" "agent/CMakeFiles/nrvagent.dir/alerts/event_strings.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alerts/event_strings.cpp.o.d"
  "/work/wt/g1/agent/alerts/local_alert_mask.cpp" "agent/CMakeFiles/nrvagent.dir/alerts/local_alert_mask.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alerts/local_alert_mask.cpp.o.d"
  "/work/wt/g1/agent/alertui/asset_formatting.cpp" "agent/CMakeFiles/nrvagent.dir/alertui/asset_formatting.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alertui/asset_formatting.cpp.o.d"
  "/work/wt/g1/agent/alertui/memory_change_formatting.cpp" "agent/CMakeFiles/nrvagent.dir/alertui/memory_change_formatting.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/alertui/memory_change_formatting.cpp.o.d"
  "/work/wt/g1/agent/app/alert_app.cpp" "agent/CMakeFiles/nrvagent.dir/app/alert_app.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/app/alert_app.cpp.o.d"
  "/work/wt/g1/agent/app/allocation_failure.cpp" "agent/CMakeFiles/nrvagent.dir/app/allocation_failure.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/app/allocation_failure.cpp.o.d"
  "/work/wt/g1/agent/app/app_message_box.cpp" "agent/CMakeFiles/nrvagent.dir/app/app_message_box.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/app/app_message_box.cpp.o.d"
  "/work/wt/g1/agent/app/command_line.cpp" "agent/CMakeFiles/nrvagent.dir/app/command_line.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/app/command_line.cpp.o.d"
  "/work/wt/g1/agent/app/process_values.cpp" "agent/CMakeFiles/nrvagent.dir/app/process_values.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/app/process_values.cpp.o.d"
  "/work/wt/g1/agent/app/service_entry.cpp" "agent/CMakeFiles/nrvagent.dir/app/service_entry.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/app/service_entry.cpp.o.d"
  "/work/wt/g1/agent/config/agent_parameters.cpp" "agent/CMakeFiles/nrvagent.dir/config/agent_parameters.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/config/agent_parameters.cpp.o.d"
  "/work/wt/g1/agent/config/alert_settings.cpp" "agent/CMakeFiles/nrvagent.dir/config/alert_settings.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/config/alert_settings.cpp.o.d"
  "/work/wt/g1/agent/config/reg_key32.cpp" "agent/CMakeFiles/nrvagent.dir/config/reg_key32.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/config/reg_key32.cpp.o.d"
  "/work/wt/g1/agent/devices/battery_info.cpp" "agent/CMakeFiles/nrvagent.dir/devices/battery_info.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/battery_info.cpp.o.d"
  "/work/wt/g1/agent/devices/drive_letters.cpp" "agent/CMakeFiles/nrvagent.dir/devices/drive_letters.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/drive_letters.cpp.o.d"
  "/work/wt/g1/agent/devices/ide_drive_info.cpp" "agent/CMakeFiles/nrvagent.dir/devices/ide_drive_info.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/ide_drive_info.cpp.o.d"
  "/work/wt/g1/agent/devices/memory_module_info.cpp" "agent/CMakeFiles/nrvagent.dir/devices/memory_module_info.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/memory_module_info.cpp.o.d"
  "/work/wt/g1/agent/devices/memory_sockets.cpp" "agent/CMakeFiles/nrvagent.dir/devices/memory_sockets.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/memory_sockets.cpp.o.d"
  "/work/wt/g1/agent/devices/monitor_info.cpp" "agent/CMakeFiles/nrvagent.dir/devices/monitor_info.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/monitor_info.cpp.o.d"
  "/work/wt/g1/agent/devices/pc_card_info.cpp" "agent/CMakeFiles/nrvagent.dir/devices/pc_card_info.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/pc_card_info.cpp.o.d"
  "/work/wt/g1/agent/devices/processor_info.cpp" "agent/CMakeFiles/nrvagent.dir/devices/processor_info.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/processor_info.cpp.o.d"
  "/work/wt/g1/agent/devices/scsi_drive_info.cpp" "agent/CMakeFiles/nrvagent.dir/devices/scsi_drive_info.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/scsi_drive_info.cpp.o.d"
  "/work/wt/g1/agent/devices/system_serial_number.cpp" "agent/CMakeFiles/nrvagent.dir/devices/system_serial_number.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/devices/system_serial_number.cpp.o.d"
  "/work/wt/g1/agent/monitor/configuration_checks.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/configuration_checks.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/configuration_checks.cpp.o.d"
  "/work/wt/g1/agent/monitor/ecc_poller.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/ecc_poller.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/ecc_poller.cpp.o.d"
  "/work/wt/g1/agent/monitor/hardware_fields.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/hardware_fields.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/hardware_fields.cpp.o.d"
  "/work/wt/g1/agent/monitor/hardware_interface.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/hardware_interface.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/hardware_interface.cpp.o.d"
  "/work/wt/g1/agent/monitor/hardware_probe.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/hardware_probe.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/hardware_probe.cpp.o.d"
  "/work/wt/g1/agent/monitor/ide_poller.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/ide_poller.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/ide_poller.cpp.o.d"
  "/work/wt/g1/agent/monitor/main_frame.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/main_frame.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/main_frame.cpp.o.d"
  "/work/wt/g1/agent/monitor/main_frame_handlers.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/main_frame_handlers.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/main_frame_handlers.cpp.o.d"
  "/work/wt/g1/agent/monitor/monitor_poller.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/monitor_poller.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/monitor_poller.cpp.o.d"
  "/work/wt/g1/agent/monitor/poll_intervals.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/poll_intervals.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/poll_intervals.cpp.o.d"
  "/work/wt/g1/agent/monitor/scsi_poller.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/scsi_poller.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/scsi_poller.cpp.o.d"
  "/work/wt/g1/agent/monitor/status_pollers.cpp" "agent/CMakeFiles/nrvagent.dir/monitor/status_pollers.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/monitor/status_pollers.cpp.o.d"
  "/work/wt/g1/agent/probes/platform_checks.cpp" "agent/CMakeFiles/nrvagent.dir/probes/platform_checks.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/probes/platform_checks.cpp.o.d"
  "/work/wt/g1/agent/probes/privilege_checks.cpp" "agent/CMakeFiles/nrvagent.dir/probes/privilege_checks.cpp.o" "gcc" "agent/CMakeFiles/nrvagent.dir/probes/privilege_checks.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/agent/CMakeFiles/nrvstrings.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/framework/CMakeFiles/nrvframework.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
