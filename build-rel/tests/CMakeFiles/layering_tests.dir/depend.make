# Empty dependencies file for layering_tests.
# This may be replaced when dependencies are built.
