# CMake generated Testfile for 
# Source directory: /work/wt/g1/peers
# Build directory: /work/wt/g1/build-rel/peers
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("adminmutex")
subdirs("dmievent")
subdirs("eventmessages")
subdirs("hwsim")
subdirs("notices_store")
subdirs("snmpagent")
