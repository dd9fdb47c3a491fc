
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/wt/g1/build-rel/peers/hwsim/default_description.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/default_description.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/default_description.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/description_check.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/description_check.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/description_check.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/description_compiler.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/description_compiler.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/description_compiler.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/description_file.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/description_file.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/description_file.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/field_reader.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/field_reader.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/field_reader.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/json_path.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/json_path.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/json_path.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/record_encoder.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/record_encoder.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/record_encoder.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/request_answer.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/request_answer.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/request_answer.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/request_table.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/request_table.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/request_table.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/state_reader.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/state_reader.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/state_reader.cpp.o.d"
  "/work/wt/g1/peers/hwsim/model/timeline.cpp" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/timeline.cpp.o" "gcc" "peers/hwsim/CMakeFiles/nrvhwsim_model.dir/model/timeline.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/wt/g1/build-rel/platform/CMakeFiles/nrvplatform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
