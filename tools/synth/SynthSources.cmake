# The files of the synthesiser's core (qf_synth), for every build that compiles it: the native
# one (tools/CMakeLists.txt) and the browser's.
set(QF_SYNTH_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
set(QF_SYNTH_SOURCES
  ${QF_SYNTH_DIR}/common/TextLines.cpp
  ${QF_SYNTH_DIR}/synth/SynthSource.cpp
  ${QF_SYNTH_DIR}/synth/Synth.cpp
  ${QF_SYNTH_DIR}/synth/WavFile.cpp)
