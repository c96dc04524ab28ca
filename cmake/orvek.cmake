# Shared helpers for the project's CMake files.

# orvek_unit_test(NAME SOURCES src... LIBS lib... [LABELS label...])
# A GoogleTest executable whose tests are registered with CTest one by one.
# Every test gets the label "unit" unless LABELS says otherwise.
include(GoogleTest)
find_package(GTest REQUIRED)

function(orvek_unit_test name)
  cmake_parse_arguments(arg "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT arg_LABELS)
    set(arg_LABELS unit)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${arg_LABELS}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
