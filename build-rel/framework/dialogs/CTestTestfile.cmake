# CMake generated Testfile for 
# Source directory: /work/wt/g1/framework/dialogs
# Build directory: /work/wt/g1/build-rel/framework/dialogs
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
