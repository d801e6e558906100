add_library(antenna_io STATIC io.cpp)
target_include_directories(antenna_io PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
