# Helpers shared by the folders' CMakeLists.

include(${CMAKE_CURRENT_LIST_DIR}/NrvSources.cmake)

# nrv_machine_dll(TARGET DLLNAME SOURCES...) builds a machine DLL: a shared library that
# `nrvmachine init` installs into a machine's system directory under DLLNAME.
function(nrv_machine_dll target dllname)
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE nrvplatform)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME ${dllname}
    LIBRARY_OUTPUT_DIRECTORY ${NRV_PAYLOAD_DIR})
  set_property(GLOBAL APPEND PROPERTY NRV_PAYLOAD_TARGETS ${target})
endfunction()

# nrv_machine_program(TARGET EXENAME SOURCES...) builds a program that machines install as EXENAME.
function(nrv_machine_program target exename)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE nrvplatform)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${exename}
    RUNTIME_OUTPUT_DIRECTORY ${NRV_PAYLOAD_DIR})
  set_property(GLOBAL APPEND PROPERTY NRV_PAYLOAD_TARGETS ${target})
endfunction()

# nrv_test_payload(TARGET...) moves machine DLLs and programs that only tests use into the test
# payload folder, which the tests' machines install besides the payload (NRV_TEST_PAYLOAD_DIR)
# and no other machine does.
function(nrv_test_payload)
  get_property(payload GLOBAL PROPERTY NRV_PAYLOAD_TARGETS)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${NRV_TEST_PAYLOAD_DIR}
      LIBRARY_OUTPUT_DIRECTORY ${NRV_TEST_PAYLOAD_DIR})
    list(REMOVE_ITEM payload ${target})
    set_property(GLOBAL APPEND PROPERTY NRV_TEST_PAYLOAD_TARGETS ${target})
    # A build folder made before the move still has the file in the payload.
    get_target_property(file ${target} OUTPUT_NAME)
    file(REMOVE ${NRV_PAYLOAD_DIR}/${file})
  endforeach()
  set_property(GLOBAL PROPERTY NRV_PAYLOAD_TARGETS ${payload})
endfunction()

# nrv_test_suite(NAME DIR LIBS...) builds one GoogleTest program from the .cpp files of DIR. Its
# tests carry the CTest labels NRV_TEST_LABELS and time out after NRV_TEST_TIMEOUT seconds (120),
# as the caller sets them.
function(nrv_test_suite name dir)
  if(NOT NRV_TEST_TIMEOUT)
    set(NRV_TEST_TIMEOUT 120)
  endif()
  nrv_sources(srcs ${dir})
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    NRV_BUILD_DIR="${CMAKE_BINARY_DIR}" NRV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    NRV_PAYLOAD_DIR="${NRV_PAYLOAD_DIR}" NRV_TEST_PAYLOAD_DIR="${NRV_TEST_PAYLOAD_DIR}")
  set(properties TIMEOUT ${NRV_TEST_TIMEOUT})
  if(NRV_TEST_LABELS)
    list(APPEND properties LABELS ${NRV_TEST_LABELS})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    # The discovery spreads a list's items as arguments of their own, so the list comes last.
    PROPERTIES ${properties} ENVIRONMENT "NRV_PAYLOAD_DIR=${NRV_PAYLOAD_DIR};NRV_TEST_PAYLOAD_DIR=${NRV_TEST_PAYLOAD_DIR}")
endfunction()

# nrv_program_resources(OUTVAR SCRIPT) turns a resource script (docs/resources.md) into a source
# file that carries it as the program's `nrv_resources` text, each image's "file" replaced by its
# rows of palette letters (lines starting with # are comments). OUTVAR names the generated file,
# for the program and for the tests that need its resources.
function(nrv_program_resources outvar script)
  get_filename_component(dir ${script} DIRECTORY)
  get_filename_component(name ${script} NAME_WE)
  file(READ ${script} json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  foreach(kind icons bitmaps)
    string(JSON count ERROR_VARIABLE missing LENGTH "${json}" ${kind})
    if(missing OR count EQUAL 0)
      continue()
    endif()
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON key MEMBER "${json}" ${kind} ${i})
      string(JSON image GET "${json}" ${kind} ${key} file)
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/${image})
      file(STRINGS ${dir}/${image} rows REGEX "^[^#]")
      set(pixels "")
      foreach(row ${rows})
        string(APPEND pixels "\"${row}\",")
      endforeach()
      string(REGEX REPLACE ",$" "" pixels "${pixels}")
      string(JSON json SET "${json}" ${kind} ${key} pixels "[${pixels}]")
      string(JSON json REMOVE "${json}" ${kind} ${key} file)
    endforeach()
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  set(text "// Made by nrv_program_resources from ${script}; do not edit.\n#include \"platform/include/nrv/program_resources.h\"\n\nNRV_RESOURCES(R\"nrvres(${json})nrvres\");\n")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT "${old}" STREQUAL "${text}")
    file(WRITE ${out} "${text}")
  endif()
  set(${outvar} ${out} PARENT_SCOPE)
endfunction()
