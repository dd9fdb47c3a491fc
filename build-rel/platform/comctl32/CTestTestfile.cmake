# CMake generated Testfile for 
# Source directory: /work/wt/g1/platform/comctl32
# Build directory: /work/wt/g1/build-rel/platform/comctl32
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
