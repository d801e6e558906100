# The console and file I/O layer and the dialogue readers.
add_library(antenna_io STATIC
  ${CMAKE_CURRENT_LIST_DIR}/io_channels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_list_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_pause.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dialogue.cpp)
target_include_directories(antenna_io PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(antenna_io PUBLIC base)

add_executable(io_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/io_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/dialogue_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/file_names_test.cpp)
target_link_libraries(io_tests PRIVATE antenna_io test_scratch GTest::gtest_main)
target_compile_definitions(io_tests PRIVATE
  IO_FIXTURE_DIR="${CMAKE_CURRENT_LIST_DIR}/tests/fixtures/io"
  IO_DIALOGUE_DRIVER="$<TARGET_FILE:dialogue_driver>"
  IO_NAME_DRIVER="$<TARGET_FILE:name_driver>")
add_dependencies(io_tests dialogue_driver name_driver)
gtest_discover_tests(io_tests DISCOVERY_MODE PRE_TEST)

# A tiny program that holds a dialogue on its real standard input and output,
# for the tests that run a whole process.
add_executable(dialogue_driver ${CMAKE_CURRENT_LIST_DIR}/tests/dialogue_driver.cpp)
target_link_libraries(dialogue_driver PRIVATE antenna_io)

# The same for the file-name questions and keyboard slips.
add_executable(name_driver ${CMAKE_CURRENT_LIST_DIR}/tests/name_driver.cpp)
target_link_libraries(name_driver PRIVATE antenna_io)
