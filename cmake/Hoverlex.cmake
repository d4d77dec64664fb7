# One static library per subsystem folder: every *.cpp in the folder (not in
# subfolders).
function(hoverlex_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One GoogleTest executable per tests/<dir> folder: every *.cpp in it.
# Tests find their data through HOVERLEX_TEST_DATA (tests/data) and
# HOVERLEX_BINARY_DIR (the build tree).
function(hoverlex_tests name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} hoverlex_fakes GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    HOVERLEX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    HOVERLEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    HOVERLEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The discovered tests' properties reach them as one flat list of names
  # and values, so each value here is a single item: a second variable goes
  # through ENVIRONMENT_MODIFICATION, and the folder is the one label.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
      ENVIRONMENT_MODIFICATION "XDG_CACHE_HOME=set:${PROJECT_BINARY_DIR}/test-cache"
      LABELS "${dir}")
endfunction()
