# CMake generated Testfile for 
# Source directory: /work/wt/g1/peers/eventmessages
# Build directory: /work/wt/g1/build-rel/peers/eventmessages
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
