# Empty dependencies file for bench_pollers_bench.
# This may be replaced when dependencies are built.
