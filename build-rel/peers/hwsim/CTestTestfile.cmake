# CMake generated Testfile for 
# Source directory: /work/wt/g1/peers/hwsim
# Build directory: /work/wt/g1/build-rel/peers/hwsim
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
