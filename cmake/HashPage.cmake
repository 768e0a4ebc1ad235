# Writes the page into OUT with content-hashed names for its big files, so that the ranking
# server lets browsers keep them for a year (a changed file is a new name): index.html and the
# server's key file keep their names and are asked again each visit.
#
#   cmake -DLINKED=<linked files> -DOUT=<page folder> -DTEMPLATE=<index.html> -P HashPage.cmake
#
# LINKED holds quilbyfardon.js, quilbyfardon.wasm, quilbyfardon.data and quilbyfardon.data.js; they
# become quilbyfardon.<hash>.js and so on (the first 16 hex digits of each file's SHA-256), and
# index.html names them. Hashed files of earlier builds are removed from OUT.

foreach(var LINKED OUT TEMPLATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "HashPage.cmake needs -D${var}=...")
  endif()
endforeach()

get_filename_component(OUT ${OUT} ABSOLUTE)
get_filename_component(LINKED ${LINKED} ABSOLUTE)
file(MAKE_DIRECTORY ${OUT})
set(kept "")
foreach(pair "js;quilbyfardon;js" "wasm;quilbyfardon;wasm" "data;quilbyfardon;data"
             "data_js;quilbyfardon.data;js")
  list(GET pair 0 key)
  list(GET pair 1 stem)
  list(GET pair 2 ext)
  set(source ${LINKED}/${stem}.${ext})
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "The page's file ${source} is missing")
  endif()
  file(SHA256 ${source} digest)
  string(SUBSTRING ${digest} 0 16 digest)
  # the server knows a hashed name by a part of hex digits with a digit among them
  if(NOT digest MATCHES "[0-9]")
    string(SUBSTRING ${digest} 0 15 digest)
    string(APPEND digest 0)
  endif()
  set(name ${stem}.${digest}.${ext})
  set(QF_PAGE_${key} ${name})
  list(APPEND kept ${name})
  if(NOT EXISTS ${OUT}/${name})
    file(COPY_FILE ${source} ${OUT}/${name})
  endif()
endforeach()

# the names the build wrote before hashed ones, and hashed ones no longer current
file(GLOB old RELATIVE ${OUT} ${OUT}/quilbyfardon.*)
foreach(name ${old})
  list(FIND kept ${name} at)
  if(at EQUAL -1)
    file(REMOVE ${OUT}/${name})
  endif()
endforeach()

configure_file(${TEMPLATE} ${OUT}/index.html @ONLY)
