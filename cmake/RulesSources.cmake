# The rules of a run and its record (qf_rules): plain C++ with no engine, shared by the game, the
# ranking server's re-play and the tools, on the desktop and in the browser build alike. With
# them the catalogues, the encounter lottery and the floors' rules they read.
set(QF_RULES_SOURCES
  ${PROJECT_SOURCE_DIR}/src/run/RunRecord.cpp
  ${PROJECT_SOURCE_DIR}/src/run/RunRules.cpp
  ${PROJECT_SOURCE_DIR}/src/run/RunReplay.cpp
  ${PROJECT_SOURCE_DIR}/src/tower/EncountMaster.cpp
  ${PROJECT_SOURCE_DIR}/src/tower/FloorRules.cpp
  ${PROJECT_SOURCE_DIR}/src/tower/MonsterRules.cpp
  ${PROJECT_SOURCE_DIR}/src/tower/MonsterId.cpp
  ${PROJECT_SOURCE_DIR}/src/tower/ArmorId.cpp
  ${PROJECT_SOURCE_DIR}/src/tower/WeaponId.cpp)
