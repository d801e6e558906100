# HP-GL plot driver and plot state; axes, grid, labels and trace legend.
add_library(antenna_driver STATIC ${CMAKE_CURRENT_LIST_DIR}/plot_driver.cpp ${CMAKE_CURRENT_LIST_DIR}/axes.cpp)
target_include_directories(antenna_driver PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(antenna_driver PUBLIC antenna_io)

add_executable(driver_tests ${CMAKE_CURRENT_LIST_DIR}/tests/driver_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/axes_test.cpp)
target_link_libraries(driver_tests PRIVATE antenna_driver test_scratch GTest::gtest_main)
gtest_discover_tests(driver_tests DISCOVERY_MODE PRE_TEST)
