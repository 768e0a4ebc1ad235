# The rules of a run and its record (qf_rules): plain C++ with no engine, shared by the game, the
# ranking server's re-play and the tools, on the desktop and in the browser build alike.
set(QF_RULES_SOURCES
  ${PROJECT_SOURCE_DIR}/src/run/RunRecord.cpp)
