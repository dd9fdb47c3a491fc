
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/tools/nrvmachine/alert_words.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/alert_words.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/alert_words.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/boot_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/boot_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/boot_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/clock_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/clock_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/clock_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/event_view.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/event_view.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/event_view.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/events_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/events_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/events_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/hardware_init_step.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/hardware_init_step.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/hardware_init_step.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/hw_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/hw_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/hw_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/info_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/info_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/info_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/init_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/init_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/init_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/input_commands.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/input_commands.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/input_commands.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/listen_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/listen_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/listen_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/main.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/main.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/main.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/message_names.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/message_names.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/message_names.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/notice_format.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/notice_format.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/notice_format.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/notices_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/notices_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/notices_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/notices_init_step.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/notices_init_step.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/notices_init_step.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/post_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/post_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/post_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/ps_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/ps_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/ps_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/reg_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/reg_file.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_file.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_file.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/reg_key_path.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_key_path.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_key_path.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/reg_value_text.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_value_text.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/reg_value_text.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/run_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/run_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/run_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/screenshot_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/screenshot_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/screenshot_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/shutdown_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/shutdown_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/shutdown_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/signal_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/signal_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/signal_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/standing_components.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/standing_components.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/standing_components.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/strings_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/strings_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/strings_command.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/window_lookup.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/window_lookup.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/window_lookup.cpp.o.d"
  "/work/wt/g1/tools/nrvmachine/windows_command.cpp" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/windows_command.cpp.o" "gcc" "tools/CMakeFiles/nrvmachine.dir/nrvmachine/windows_command.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/peers/notices_store/CMakeFiles/nrvnotices.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/agent/CMakeFiles/nrvstrings.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/peers/hwsim/CMakeFiles/nrvhwsim_model.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
