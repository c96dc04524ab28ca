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

# orvek_e2e_test(NAME SOURCES src... LIBS lib... [WINDOW_MANAGER])
# (links orvek_e2e_support, the harness library of tests/e2e)
# A GoogleTest executable whose tests run one by one through scripts/e2e-sandbox; with
# WINDOW_MANAGER the sandbox also runs openbox.
function(orvek_e2e_test name)
  cmake_parse_arguments(arg "WINDOW_MANAGER" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} orvek_e2e_support GTest::gtest
    GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set(sandbox ${CMAKE_SOURCE_DIR}/scripts/e2e-sandbox)
  if(arg_WINDOW_MANAGER)
    set(sandbox env ORVEK_E2E_WM=openbox ${sandbox})
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${sandbox}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS e2e TIMEOUT 180
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
