
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/tests/peers/admin_mutex_test.cpp" "tests/CMakeFiles/peers_tests.dir/peers/admin_mutex_test.cpp.o" "gcc" "tests/CMakeFiles/peers_tests.dir/peers/admin_mutex_test.cpp.o.d"
  "/work/wt/g1/tests/peers/event_messages_test.cpp" "tests/CMakeFiles/peers_tests.dir/peers/event_messages_test.cpp.o" "gcc" "tests/CMakeFiles/peers_tests.dir/peers/event_messages_test.cpp.o.d"
  "/work/wt/g1/tests/peers/nhci_client.cpp" "tests/CMakeFiles/peers_tests.dir/peers/nhci_client.cpp.o" "gcc" "tests/CMakeFiles/peers_tests.dir/peers/nhci_client.cpp.o.d"
  "/work/wt/g1/tests/peers/nhci_contract_test.cpp" "tests/CMakeFiles/peers_tests.dir/peers/nhci_contract_test.cpp.o" "gcc" "tests/CMakeFiles/peers_tests.dir/peers/nhci_contract_test.cpp.o.d"
  "/work/wt/g1/tests/peers/nhci_description_test.cpp" "tests/CMakeFiles/peers_tests.dir/peers/nhci_description_test.cpp.o" "gcc" "tests/CMakeFiles/peers_tests.dir/peers/nhci_description_test.cpp.o.d"
  "/work/wt/g1/tests/peers/nhci_records_test.cpp" "tests/CMakeFiles/peers_tests.dir/peers/nhci_records_test.cpp.o" "gcc" "tests/CMakeFiles/peers_tests.dir/peers/nhci_records_test.cpp.o.d"
  "/work/wt/g1/tests/peers/notices_test.cpp" "tests/CMakeFiles/peers_tests.dir/peers/notices_test.cpp.o" "gcc" "tests/CMakeFiles/peers_tests.dir/peers/notices_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/tests/CMakeFiles/nrvtestsupport.dir/DependInfo.cmake"
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
