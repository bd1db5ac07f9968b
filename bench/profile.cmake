# The profile functions on a 50 MB settings file: a read must stay under a
# second, and so must a write.
add_executable(bench_profile ${CMAKE_CURRENT_LIST_DIR}/profile_bench.cpp)
target_link_libraries(bench_profile PRIVATE win16_kernel benchmark::benchmark)
