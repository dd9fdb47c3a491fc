
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/bench/objects.cpp" "bench/CMakeFiles/bench_objects.dir/objects.cpp.o" "gcc" "bench/CMakeFiles/bench_objects.dir/objects.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/tests/CMakeFiles/nrvtestsupport.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/agent/CMakeFiles/nrvagent.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/agent/CMakeFiles/nrvstrings.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/framework/CMakeFiles/nrvframework.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
