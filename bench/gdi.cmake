# bench_gdi: the software GDI's StretchDIBits and a typical repaint.
if(TARGET win16)
  add_executable(bench_gdi ${CMAKE_CURRENT_LIST_DIR}/gdi_bench.cpp)
  target_link_libraries(bench_gdi PRIVATE win16 benchmark::benchmark)
  target_include_directories(bench_gdi PRIVATE
                             ${PROJECT_SOURCE_DIR}/platform/internal)
endif()
