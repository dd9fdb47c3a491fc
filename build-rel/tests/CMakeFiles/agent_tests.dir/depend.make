# Empty dependencies file for agent_tests.
# This may be replaced when dependencies are built.
