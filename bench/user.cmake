# The window system's benchmark: a full repaint of a 320 x 240 client
# area on the headless screen (erase, paint, frame, present).
add_executable(bench_user ${CMAKE_CURRENT_LIST_DIR}/user_bench.cpp)
target_link_libraries(bench_user PRIVATE win16 benchmark::benchmark)
