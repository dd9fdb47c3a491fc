
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/peers/dmievent/dmi_event.cpp" "peers/dmievent/CMakeFiles/nrvdmiev_dll.dir/dmi_event.cpp.o" "gcc" "peers/dmievent/CMakeFiles/nrvdmiev_dll.dir/dmi_event.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/peers/notices_store/CMakeFiles/nrvnotices.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
