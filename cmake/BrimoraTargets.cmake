# Leaves out of a globbed list the files under subfolders that have a
# CMakeLists.txt of their own: those are targets of their own.
function(brimora_drop_subprojects list_var)
  set(files ${${list_var}})
  file(GLOB_RECURSE own_lists CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  foreach(list_file IN LISTS own_lists)
    get_filename_component(sub "${list_file}" DIRECTORY)
    string(LENGTH "${sub}/" sub_length)
    foreach(file IN LISTS files)
      string(SUBSTRING "${file}" 0 ${sub_length} head)
      if(head STREQUAL "${sub}/")
        list(REMOVE_ITEM files "${file}")
      endif()
    endforeach()
  endforeach()
  set(${list_var} ${files} PARENT_SCOPE)
endfunction()

# One library per source folder: every .cpp of the folder (and its
# subfolders, unless they are libraries of their own) goes in, so adding a
# file needs no edit here.
function(brimora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
       "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  brimora_drop_subprojects(sources)
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# One test executable per tested folder, made of every *_test.cpp there and
# any helper sources beside them (subfolders with their own CMakeLists.txt
# excepted). Tests run on Qt's offscreen platform.
# SERVER: its tests may use the throw-away PostgreSQL server, which CTest
# starts before them and stops after them (tests/CMakeLists.txt).
function(brimora_tests name)
  cmake_parse_arguments(ARG "SERVER" "" "LIBS" ${ARGN})
  set(server_properties)
  if(ARG_SERVER)
    set(server_properties FIXTURES_REQUIRED pg_test_server)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  brimora_drop_subprojects(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    BRIMORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    BRIMORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRIMORA_BINARY_DIR="${PROJECT_BINARY_DIR}"
    BRIMORA_PG_TEST_DIR="${BRIMORA_PG_TEST_DIR}"
    BRIMORA_ACCESS_TEST_DATA="${BRIMORA_ACCESS_TEST_DATA}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${server_properties})
endfunction()
