# Empty dependencies file for bench_event_log_bench.
# This may be replaced when dependencies are built.
