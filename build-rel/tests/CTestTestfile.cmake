# CMake generated Testfile for 
# Source directory: /work/wt/g1/tests
# Build directory: /work/wt/g1/build-rel/tests
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/wt/g1/build-rel/tests/platform_tests[1]_include.cmake")
include("/work/wt/g1/build-rel/tests/framework_tests[1]_include.cmake")
include("/work/wt/g1/build-rel/tests/peers_tests[1]_include.cmake")
include("/work/wt/g1/build-rel/tests/agent_tests[1]_include.cmake")
include("/work/wt/g1/build-rel/tests/tools_tests[1]_include.cmake")
include("/work/wt/g1/build-rel/tests/e2e_tests[1]_include.cmake")
include("/work/wt/g1/build-rel/tests/layering_tests[1]_include.cmake")
