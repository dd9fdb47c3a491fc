file(REMOVE_RECURSE
  "CMakeFiles/nrvhwsim_model.dir/default_description.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/default_description.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/description_check.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/description_check.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/description_compiler.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/description_compiler.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/description_file.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/description_file.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/field_reader.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/field_reader.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/json_path.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/json_path.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/record_encoder.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/record_encoder.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/request_answer.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/request_answer.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/request_table.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/request_table.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/state_reader.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/state_reader.cpp.o.d"
  "CMakeFiles/nrvhwsim_model.dir/model/timeline.cpp.o"
  "CMakeFiles/nrvhwsim_model.dir/model/timeline.cpp.o.d"
  "libnrvhwsim_model.a"
  "libnrvhwsim_model.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/nrvhwsim_model.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
