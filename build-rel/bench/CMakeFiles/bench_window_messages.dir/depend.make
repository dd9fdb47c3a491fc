# Empty dependencies file for bench_window_messages.
# This may be replaced when dependencies are built.
