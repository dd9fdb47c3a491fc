
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/tests/support/background_program.cpp" "tests/CMakeFiles/nrvtestsupport.dir/support/background_program.cpp.o" "gcc" "tests/CMakeFiles/nrvtestsupport.dir/support/background_program.cpp.o.d"
  "/work/wt/g1/tests/support/screenshot_check.cpp" "tests/CMakeFiles/nrvtestsupport.dir/support/screenshot_check.cpp.o" "gcc" "tests/CMakeFiles/nrvtestsupport.dir/support/screenshot_check.cpp.o.d"
  "/work/wt/g1/tests/support/test_machine.cpp" "tests/CMakeFiles/nrvtestsupport.dir/support/test_machine.cpp.o" "gcc" "tests/CMakeFiles/nrvtestsupport.dir/support/test_machine.cpp.o.d"
  "/work/wt/g1/tests/support/wait_until.cpp" "tests/CMakeFiles/nrvtestsupport.dir/support/wait_until.cpp.o" "gcc" "tests/CMakeFiles/nrvtestsupport.dir/support/wait_until.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
