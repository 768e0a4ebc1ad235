# Shared compile settings for every target of ours.
add_library(qf_options INTERFACE)
target_compile_options(qf_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local -Wno-missing-field-initializers)
if(QF_WERROR)
  target_compile_options(qf_options INTERFACE -Werror)
endif()
# GCC 12 reports impossible overlaps in std::string concatenation when optimising (a known
# false alarm of -Wrestrict, fixed in GCC 13); it would fail the optimised -Werror builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(qf_options INTERFACE -Wno-restrict)
endif()
if(QF_SANITIZE)
  target_compile_options(qf_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qf_options INTERFACE -fsanitize=address,undefined)
endif()

# qf_test(NAME SOURCES... [LIBS libs...] [LABELS labels...] [TIMEOUT s] [ENV k=v...] [FIRST regex])
# A GoogleTest executable whose tests are registered with CTest one by one. Tests whose names
# match FIRST are the long ones: CTest starts them before the others (a high COST), so that a
# parallel run does not end waiting for one of them.
function(qf_test name)
  cmake_parse_arguments(T "" "TIMEOUT;FIRST" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY QF_TEST_BINARIES ${name})
  target_link_libraries(${name} PRIVATE qf_options GTest::gtest_main GTest::gmock qf_test_support ${T_LIBS})
  # A test that runs the engine fails, naming the field, when a component is not wired.
  if(T_LIBS MATCHES "qf_(platform|game|app)")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/WiringFailures.cpp)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT ${T_TIMEOUT})
  # List-valued properties (ENVIRONMENT, LABELS) lose their semicolons on the way through
  # gtest_discover_tests (only the first item would arrive), so they are set by a file ctest reads
  # after the list of discovered tests.
  set(env "QF_ASSET_DIR=${QF_ASSET_DIR}" "QF_SOURCE_DIR=${PROJECT_SOURCE_DIR}" "QF_BINARY_DIR=${CMAKE_BINARY_DIR}" ${T_ENV})
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_env.cmake)
  set(first "")
  if(T_FIRST)
    set(first "  if(t MATCHES [==[${T_FIRST}]==])\n    set_tests_properties(\"\${t}\" PROPERTIES COST 1000)\n  endif()\n")
  endif()
  file(WRITE ${env_file} "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT [==[${env}]==] LABELS [==[${T_LABELS}]==])\n${first}endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# qf_server_test(NAME SOURCES... [LIBS libs...] [LABELS labels...])
# Like qf_test, for the tests that talk to a ranking server: each test needs the throw-away
# PostgreSQL cluster of tests/server (the CTest fixture ranking_pg), whose address is in the state
# file QF_PG_STATE; the folders are built in (the environment may still override them).
set(QF_PG_STATE ${CMAKE_BINARY_DIR}/ranking-pg.state)
function(qf_server_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_property(GLOBAL APPEND PROPERTY QF_TEST_BINARIES ${name})
  target_link_libraries(${name} PRIVATE qf_options GTest::gtest_main GTest::gmock qf_test_support ${T_LIBS})
  target_compile_definitions(${name} PRIVATE QF_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QF_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}" QF_TEST_ASSET_DIR="${QF_ASSET_DIR}" QF_TEST_PG_STATE="${QF_PG_STATE}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES
    TIMEOUT 120 LABELS ${T_LABELS} FIXTURES_REQUIRED ranking_pg)
endfunction()
