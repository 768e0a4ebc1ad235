# Writes the list of the game's resource files, as C++ initialisers, from the built resource
# tree: every picture sheet (a .json beside its .png), sound (.wav) and glyph atlas (.atlas).
# The game checks each of them when it starts.
#   cmake -DASSET_DIR=<tree> -DOUT=<file.inc> -P ListAssets.cmake
file(GLOB_RECURSE files RELATIVE ${ASSET_DIR} ${ASSET_DIR}/*)
list(SORT files)
set(text "// Made by cmake/ListAssets.cmake from the built resource tree; do not edit.\n")
foreach(f IN LISTS files)
  get_filename_component(ext ${f} LAST_EXT)
  string(REGEX REPLACE "\\.[^./]*$" "" stem ${f})
  if(ext STREQUAL ".json" AND EXISTS ${ASSET_DIR}/${stem}.png)
    string(APPEND text "{GameAsset::SHEET, \"${stem}\"},\n")
  elseif(ext STREQUAL ".wav")
    string(APPEND text "{GameAsset::SOUND, \"${stem}\"},\n")
  elseif(ext STREQUAL ".atlas")
    string(APPEND text "{GameAsset::GLYPHS, \"${f}\"},\n")
  endif()
endforeach()
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
