
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/tests/e2e/agent_startup_test.cpp" "tests/CMakeFiles/e2e_tests.dir/e2e/agent_startup_test.cpp.o" "gcc" "tests/CMakeFiles/e2e_tests.dir/e2e/agent_startup_test.cpp.o.d"
  "/work/wt/g1/tests/e2e/configuration_checks_e2e_test.cpp" "tests/CMakeFiles/e2e_tests.dir/e2e/configuration_checks_e2e_test.cpp.o" "gcc" "tests/CMakeFiles/e2e_tests.dir/e2e/configuration_checks_e2e_test.cpp.o.d"
  "/work/wt/g1/tests/e2e/drive_alert_test.cpp" "tests/CMakeFiles/e2e_tests.dir/e2e/drive_alert_test.cpp.o" "gcc" "tests/CMakeFiles/e2e_tests.dir/e2e/drive_alert_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/tests/CMakeFiles/nrvtestsupport.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
