# Empty dependencies file for peers_tests.
# This may be replaced when dependencies are built.
