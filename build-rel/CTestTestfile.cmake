# CMake generated Testfile for 
# Source directory: /work/wt/g1
# Build directory: /work/wt/g1/build-rel
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("platform")
subdirs("framework")
subdirs("peers")
subdirs("agent")
subdirs("tools")
subdirs("tests")
subdirs("bench")
