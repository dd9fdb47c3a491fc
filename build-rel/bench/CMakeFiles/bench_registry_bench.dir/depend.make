# Empty dependencies file for bench_registry_bench.
# This may be replaced when dependencies are built.
