# Splines and angle differences (no drawing), and the curve drawing of the
# graphs.
add_library(antenna_math STATIC ${CMAKE_CURRENT_LIST_DIR}/splines.cpp)
target_include_directories(antenna_math PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(antenna_math PUBLIC base)

add_library(antenna_curves STATIC ${CMAKE_CURRENT_LIST_DIR}/curves.cpp)
target_include_directories(antenna_curves PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(antenna_curves PUBLIC antenna_math antenna_driver antenna_io)

add_executable(curves_tests ${CMAKE_CURRENT_LIST_DIR}/tests/splines_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/curves_test.cpp)
target_link_libraries(curves_tests PRIVATE antenna_curves test_scratch GTest::gtest_main)
gtest_discover_tests(curves_tests DISCOVERY_MODE PRE_TEST)
