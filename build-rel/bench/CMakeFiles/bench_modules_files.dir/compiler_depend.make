# Empty compiler generated dependencies file for bench_modules_files.
# This may be replaced when dependencies are built.
