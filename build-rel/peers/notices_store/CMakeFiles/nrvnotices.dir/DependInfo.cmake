
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/peers/notices_store/notice.cpp" "peers/notices_store/CMakeFiles/nrvnotices.dir/notice.cpp.o" "gcc" "peers/notices_store/CMakeFiles/nrvnotices.dir/notice.cpp.o.d"
  "/work/wt/g1/peers/notices_store/notice_recorder.cpp" "peers/notices_store/CMakeFiles/nrvnotices.dir/notice_recorder.cpp.o" "gcc" "peers/notices_store/CMakeFiles/nrvnotices.dir/notice_recorder.cpp.o.d"
  "/work/wt/g1/peers/notices_store/notice_store.cpp" "peers/notices_store/CMakeFiles/nrvnotices.dir/notice_store.cpp.o" "gcc" "peers/notices_store/CMakeFiles/nrvnotices.dir/notice_store.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
