file(REMOVE_RECURSE
  "CMakeFiles/peers_tests.dir/peers/admin_mutex_test.cpp.o"
  "CMakeFiles/peers_tests.dir/peers/admin_mutex_test.cpp.o.d"
  "CMakeFiles/peers_tests.dir/peers/event_messages_test.cpp.o"
  "CMakeFiles/peers_tests.dir/peers/event_messages_test.cpp.o.d"
  "CMakeFiles/peers_tests.dir/peers/nhci_client.cpp.o"
  "CMakeFiles/peers_tests.dir/peers/nhci_client.cpp.o.d"
  "CMakeFiles/peers_tests.dir/peers/nhci_contract_test.cpp.o"
  "CMakeFiles/peers_tests.dir/peers/nhci_contract_test.cpp.o.d"
  "CMakeFiles/peers_tests.dir/peers/nhci_description_test.cpp.o"
  "CMakeFiles/peers_tests.dir/peers/nhci_description_test.cpp.o.d"
  "CMakeFiles/peers_tests.dir/peers/nhci_records_test.cpp.o"
  "CMakeFiles/peers_tests.dir/peers/nhci_records_test.cpp.o.d"
  "CMakeFiles/peers_tests.dir/peers/notices_test.cpp.o"
  "CMakeFiles/peers_tests.dir/peers/notices_test.cpp.o.d"
  "peers_tests"
  "peers_tests.pdb"
  "peers_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/peers_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
