# Polar pattern charts (library code that no program calls).
add_library(antenna_polar STATIC ${CMAKE_CURRENT_LIST_DIR}/polar.cpp)
target_include_directories(antenna_polar PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(antenna_polar PUBLIC antenna_driver antenna_math antenna_io)

add_executable(polar_tests ${CMAKE_CURRENT_LIST_DIR}/tests/polar_test.cpp)
target_link_libraries(polar_tests PRIVATE antenna_polar test_scratch GTest::gtest_main)
gtest_discover_tests(polar_tests DISCOVERY_MODE PRE_TEST)
