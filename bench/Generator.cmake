# The sample-data generator library, shared by ulv-gen and `ulv gen`; the
# command-line tool includes this too when the benchmarks are switched off.
include_guard(GLOBAL)
add_library(ulv_gen STATIC ${CMAKE_CURRENT_LIST_DIR}/Generator.cpp)
target_link_libraries(ulv_gen PUBLIC ulv_core)
