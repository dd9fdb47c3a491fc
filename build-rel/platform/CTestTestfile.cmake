# CMake generated Testfile for 
# Source directory: /work/wt/g1/platform
# Build directory: /work/wt/g1/build-rel/platform
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("base")
subdirs("machine")
subdirs("drivers")
subdirs("kernel32")
subdirs("advapi32")
subdirs("gdi32")
subdirs("user32")
subdirs("comctl32")
subdirs("version")
subdirs("imm32")
subdirs("comdlg32")
subdirs("setup")
