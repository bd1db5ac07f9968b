# bench_gdi: the software GDI's StretchDIBits and a typical repaint (its
# frames drawn by the application's own Draw3DFrame).
if(TARGET win16 AND TARGET vestrola_ui)
  add_executable(bench_gdi ${CMAKE_CURRENT_LIST_DIR}/gdi_bench.cpp)
  target_link_libraries(bench_gdi PRIVATE vestrola_ui win16 benchmark::benchmark)
  target_include_directories(bench_gdi PRIVATE
                             ${PROJECT_SOURCE_DIR}/platform
                             ${PROJECT_SOURCE_DIR}/platform/internal)
endif()
