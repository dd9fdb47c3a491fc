# Empty compiler generated dependencies file for bench_hwsim_bench.
# This may be replaced when dependencies are built.
