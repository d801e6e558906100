# The interactive x-y graph.
add_library(antenna_graph STATIC ${CMAKE_CURRENT_LIST_DIR}/graph.cpp)
target_include_directories(antenna_graph PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(antenna_graph PUBLIC antenna_curves antenna_driver antenna_io)

add_executable(graph_tests ${CMAKE_CURRENT_LIST_DIR}/tests/graph_test.cpp)
target_link_libraries(graph_tests PRIVATE antenna_graph test_scratch GTest::gtest_main)
target_compile_definitions(graph_tests PRIVATE
  GRAPH_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/tests/fixtures/graph")
gtest_discover_tests(graph_tests DISCOVERY_MODE PRE_TEST)
