# The format check: a CTest test (label `format`) that fails listing every C++ file not written as
# .clang-format says (scripts/check-format, with clang-format 14; `make format` fixes them).
# Included from the top CMakeLists.txt when QF_FORMAT_CHECK is on.
add_test(NAME FormatCheck COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-format
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(FormatCheck PROPERTIES LABELS format TIMEOUT 120)
