# Empty dependencies file for tools_tests.
# This may be replaced when dependencies are built.
