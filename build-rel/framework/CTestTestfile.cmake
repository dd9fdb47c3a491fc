# CMake generated Testfile for 
# Source directory: /work/wt/g1/framework
# Build directory: /work/wt/g1/build-rel/framework
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("core")
subdirs("windows")
subdirs("dialogs")
