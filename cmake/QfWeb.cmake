# The browser build (emscripten, `cmake --preset web`, `make web`): the same game, engine core and
# software renderer as the desktop, with the browser backend of src/platform/web/ in place of
# SDL's, linked into build/web/: index.html, quilbyfardon.js, quilbyfardon.wasm and
# quilbyfardon.data (the resource tree) with its loader quilbyfardon.data.js. The page's big files
# carry a hash of their content in their names (quilbyfardon.<hash>.wasm, see HashPage.cmake), so
# browsers may keep them; index.html names them.
#
# The resource tree is the desktop's, made by the native asset tools: a native build folder
# (QF_WEB_NATIVE_BUILD, configured here when it has never been) builds the sheets, sounds, glyph
# atlas and the list the boot check reads, and the page packs that tree as its data.
#
# Nothing here downloads: no emscripten ports (SDL, zlib, libpng, freetype); the header-only
# libraries the game uses (nlohmann/json, stb) come from the system through a folder of links,
# since emscripten's sysroot hides /usr/include.

set(QF_WEB_OUT ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the page is written")
# the linked and packed files under their plain names, before they are hashed into the page
set(qf_web_linked ${CMAKE_BINARY_DIR}/page)
set(QF_WEB_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build/release CACHE PATH
    "Native build folder whose asset tools make the page's resource tree")
set(QF_ASSET_DIR ${QF_WEB_NATIVE_BUILD}/assets)
# Resource files left out of the page's data, as paths relative to the resource tree (a sound
# the page makes for itself, say). Each is left out of the boot check's list too.
set(QF_WEB_DATA_EXCLUDE "" CACHE STRING "Resource files the page does not ship")
# The sounds: the page plays the synthesiser's sources (assets/sounds/*.snd, a few KB) into
# samples itself rather than download the WAV files made from them (about 3 MB).
list(APPEND QF_WEB_DATA_EXCLUDE "Sounds/*.wav")

# --- the native asset tools ---
if(NOT EXISTS ${QF_WEB_NATIVE_BUILD}/CMakeCache.txt)
  message(STATUS "Configuring the native build for the asset tools in ${QF_WEB_NATIVE_BUILD}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${QF_WEB_NATIVE_BUILD}
            -DCMAKE_BUILD_TYPE=Release
    RESULT_VARIABLE qf_native_result)
  if(NOT qf_native_result EQUAL 0)
    message(FATAL_ERROR "The native build for the asset tools cannot be configured "
                        "(run scripts/install-deps, then try again).")
  endif()
endif()
add_custom_target(qf_web_native_assets ALL
  COMMAND ${CMAKE_COMMAND} --build ${QF_WEB_NATIVE_BUILD} --target qf_assets qf_asset_list
  COMMENT "Making the resource tree with the native asset tools"
  VERBATIM)

# --- header-only libraries ---
set(qf_isystem ${CMAKE_BINARY_DIR}/isystem)
file(MAKE_DIRECTORY ${qf_isystem})
foreach(lib nlohmann stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/install-deps.")
  endif()
  if(NOT EXISTS ${qf_isystem}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${qf_isystem}/${lib} SYMBOLIC)
  endif()
endforeach()

# --- compile and link settings ---
# -ffp-contract=off and no fast-math: the browser computes every float as the desktop does, so a
# seeded run plays the same there.
# -O3: the main scene's frame in WebAssembly a fifth quicker than at -O2 (logic and drawing alike),
# for 13 KB more of gzipped wasm and 2 KB less of script. Measured and left off (README, "In a
# browser"): SIMD for all of the game (the pixel mixes have it anyway), no quicker and 6 KB more;
# link-time optimisation, no quicker and 22 KB more; bulk memory, which emscripten 3.1.6 links only
# with threads.
set(QF_WEB_OPTIMIZE -O3 CACHE STRING "The browser build's optimisation level (compile and link)")
option(QF_WEB_SIMD "Compile all of the browser build with WebAssembly SIMD" OFF)
option(QF_WEB_LTO "Link the browser build with link-time optimisation" OFF)
add_library(qf_options INTERFACE)
target_compile_options(qf_options INTERFACE
  ${QF_WEB_OPTIMIZE} -fwasm-exceptions -ffp-contract=off
  -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
target_include_directories(qf_options SYSTEM INTERFACE ${qf_isystem})
if(QF_WERROR)
  target_compile_options(qf_options INTERFACE -Werror)
endif()
target_link_options(qf_options INTERFACE ${QF_WEB_OPTIMIZE} -fwasm-exceptions)
if(QF_WEB_SIMD)
  target_compile_options(qf_options INTERFACE -msimd128)
  target_link_options(qf_options INTERFACE -msimd128)
endif()
if(QF_WEB_LTO)
  target_compile_options(qf_options INTERFACE -flto)
  target_link_options(qf_options INTERFACE -flto)
endif()

# --- the libraries, as on the desktop ---
set(qf_src ${PROJECT_SOURCE_DIR}/src)
file(GLOB_RECURSE qf_web_platform_sources CONFIGURE_DEPENDS ${qf_src}/platform/*.cpp)
list(FILTER qf_web_platform_sources EXCLUDE REGEX "/platform/(sdl|web)/")
# the headless program's main, only for the Node.js program below
list(FILTER qf_web_platform_sources EXCLUDE REGEX "/headless/HeadlessMain\\.cpp$")
# A file that still needs a desktop-only library (cpp-httplib's sockets and threads, OpenSSL)
# stays out; the browser backend stands in for what it gives (see src/platform/web/).
set(qf_web_left_out "")
foreach(f ${qf_web_platform_sources})
  file(STRINGS ${f} desktop_only REGEX "#include <(httplib\\.h|openssl/)")
  if(desktop_only)
    list(APPEND qf_web_left_out ${f})
  endif()
endforeach()
if(qf_web_left_out)
  list(REMOVE_ITEM qf_web_platform_sources ${qf_web_left_out})
  string(REPLACE "${qf_src}/" "" left_out_names "${qf_web_left_out}")
  message(STATUS "Left out of the browser build (desktop-only libraries): ${left_out_names}")
endif()
file(GLOB qf_web_backend_sources CONFIGURE_DEPENDS ${qf_src}/platform/web/*.cpp)

# the synthesiser's core (tools/synth), with which the page plays the sound sources
include(${PROJECT_SOURCE_DIR}/tools/synth/SynthSources.cmake)
add_library(qf_synth STATIC ${QF_SYNTH_SOURCES})
target_include_directories(qf_synth PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(qf_synth PRIVATE qf_options)

# The engine layer as on the desktop (qf_platform), and the browser backend (qf_platform_web), which
# the page's program links as the desktop's links the SDL backend.
add_library(qf_platform STATIC ${qf_web_platform_sources})
# The renderer's pixel mixes four pixels at a time with WebAssembly's SIMD (in every browser
# since 2021), as the desktop's do with SSE2; the same bytes either way (tests/node checks).
set_source_files_properties(${qf_src}/platform/render/PixelBlend.cpp PROPERTIES
  COMPILE_OPTIONS -msimd128)
target_include_directories(qf_platform PUBLIC ${qf_src})
target_link_libraries(qf_platform PRIVATE qf_options)
target_compile_definitions(qf_platform PRIVATE QF_GLYPH_ATLAS="/assets/Fonts/misaki_gothic.atlas")
add_library(qf_platform_web STATIC ${qf_web_backend_sources})
target_link_libraries(qf_platform_web PUBLIC qf_platform PRIVATE qf_options qf_synth)

file(GLOB_RECURSE qf_web_game_sources CONFIGURE_DEPENDS
  ${qf_src}/core/*.cpp ${qf_src}/run/*.cpp ${qf_src}/flow/*.cpp ${qf_src}/tower/*.cpp
  ${qf_src}/persistence/*.cpp ${qf_src}/ranking/*.cpp ${qf_src}/services/*.cpp
  ${qf_src}/shop/*.cpp ${qf_src}/ui/*.cpp ${qf_src}/debug/*.cpp)
include(RulesSources)
add_library(qf_rules STATIC ${QF_RULES_SOURCES})
target_include_directories(qf_rules PUBLIC ${qf_src})
target_link_libraries(qf_rules PRIVATE qf_options)
list(REMOVE_ITEM qf_web_game_sources ${QF_RULES_SOURCES})
add_library(qf_game STATIC ${qf_web_game_sources})
target_include_directories(qf_game PUBLIC ${qf_src})
target_link_libraries(qf_game PUBLIC qf_rules qf_platform PRIVATE qf_options)

# The boot check's list of resources, less what the page does not ship.
set(qf_web_asset_list ${CMAKE_BINARY_DIR}/generated/GameAssets.inc)
add_custom_command(OUTPUT ${qf_web_asset_list}
  COMMAND ${CMAKE_COMMAND} -DASSET_DIR=${QF_ASSET_DIR} -DOUT=${qf_web_asset_list}
          "-DEXCLUDE=${QF_WEB_DATA_EXCLUDE}" -P ${PROJECT_SOURCE_DIR}/cmake/ListAssets.cmake
  DEPENDS qf_web_native_assets ${PROJECT_SOURCE_DIR}/cmake/ListAssets.cmake
  COMMENT "Listing the page's resources"
  VERBATIM)
add_custom_target(qf_web_asset_list DEPENDS ${qf_web_asset_list})

add_library(qf_app STATIC ${qf_src}/app/SceneList.cpp ${qf_src}/app/GameAssets.cpp)
target_include_directories(qf_app PUBLIC ${qf_src} PRIVATE ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(qf_app PRIVATE QF_HAVE_ASSET_LIST=1)
target_link_libraries(qf_app PUBLIC qf_game PRIVATE qf_options)
add_dependencies(qf_app qf_web_asset_list)

# --- the page's data: the resource tree at /assets, in quilbyfardon.data with its loader ---
# (a package of its own, so that a new picture does not relink the program)
set(qf_web_exclude_args "")
if(QF_WEB_DATA_EXCLUDE)
  set(qf_web_exclude_args --exclude)
  foreach(pattern ${QF_WEB_DATA_EXCLUDE})
    list(APPEND qf_web_exclude_args ${QF_ASSET_DIR}/${pattern})
  endforeach()
endif()
# the sound sources, beside the sounds made from them
set(qf_web_sound_sources ${PROJECT_SOURCE_DIR}/assets/sounds@/assets/Sounds)
add_custom_target(qf_web_data ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${qf_web_linked}
  COMMAND python3 ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${qf_web_linked}/quilbyfardon.data
          --preload ${QF_ASSET_DIR}@/assets ${qf_web_sound_sources} ${qf_web_exclude_args}
          --js-output=${qf_web_linked}/quilbyfardon.data.js --no-node
  DEPENDS qf_web_native_assets
  COMMENT "Packing the page's data"
  VERBATIM)

# --- the program and its page ---
set(qf_web_page ${qf_src}/platform/web/page)
add_executable(quilbyfardon ${qf_src}/app/main.cpp)
target_link_libraries(quilbyfardon PRIVATE qf_app qf_platform_web qf_options)
set_target_properties(quilbyfardon PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${qf_web_linked} SUFFIX ".js"
  LINK_DEPENDS "${qf_web_page}/boot.js;${qf_web_page}/textfield.js")
target_link_options(quilbyfardon PRIVATE
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
  -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  "SHELL:--pre-js ${qf_web_page}/boot.js" "SHELL:--pre-js ${qf_web_page}/textfield.js")
# The page itself: the files under their hashed names and index.html naming them, made again
# after every build (hashing a few MB is quick; an unchanged file keeps its name and copy).
add_custom_target(qf_web_page ALL
  COMMAND ${CMAKE_COMMAND} -DLINKED=${qf_web_linked} -DOUT=${QF_WEB_OUT}
          -DTEMPLATE=${qf_web_page}/index.html -P ${PROJECT_SOURCE_DIR}/cmake/HashPage.cmake
  COMMENT "Writing the page with hashed names into ${QF_WEB_OUT}"
  VERBATIM)
add_dependencies(qf_web_page quilbyfardon qf_web_data)

# --- the same game as a headless program for Node.js (build/web-cmake/quilbyfardon-node.js) ---
# The WebAssembly of the page's build, without the browser backend, run from a shell with the
# desktop's command line (as `quilbyfardon --headless`): files on the real disk (NODERAWFS), the
# event lines on stdout, the run's exit code, and no network. A scripted run is played by both
# builds and compared (tests/node). Not part of the page.
add_executable(quilbyfardon-node ${qf_src}/app/main.cpp ${qf_src}/platform/headless/HeadlessMain.cpp)
target_link_libraries(quilbyfardon-node PRIVATE qf_app qf_options)
set_target_properties(quilbyfardon-node PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
target_link_options(quilbyfardon-node PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432)

# The random draws and digests for fixed inputs, compared with the desktop's (tests/node).
add_executable(qf-same-numbers-node ${PROJECT_SOURCE_DIR}/tests/node/SameNumbers.cpp)
target_link_libraries(qf-same-numbers-node PRIVATE qf_platform qf_options)
set_target_properties(qf-same-numbers-node PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
target_link_options(qf-same-numbers-node PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1)

# The re-play of scripted runs by the rules alone, compared with the desktop's (tests/node).
add_executable(qf-replay-hashes-node ${PROJECT_SOURCE_DIR}/tests/node/ReplayHashes.cpp)
target_include_directories(qf-replay-hashes-node PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(qf-replay-hashes-node PRIVATE qf_rules qf_options)
set_target_properties(qf-replay-hashes-node PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js")
target_link_options(qf-replay-hashes-node PRIVATE -sENVIRONMENT=node -sEXIT_RUNTIME=1
  -sALLOW_MEMORY_GROWTH=1)

# --- the installable page: its manifest and home-screen icons ---
# The icons are the hero (armor 1 with weapon 1) from the written sheets, scaled up by whole
# pixels on the tower's outline colour by our own pixel tool: no picture comes from elsewhere.
configure_file(${qf_web_page}/manifest.webmanifest ${QF_WEB_OUT}/manifest.webmanifest COPYONLY)
set(qf_web_icon_cells
  ${QF_ASSET_DIR}/Sprites/Unit/armor16x16.png:16:16:1
  ${QF_ASSET_DIR}/Sprites/Unit/weapon16x16.png:16:16:1)
set(qf_web_icons "")
foreach(side 192 512)
  set(icon ${QF_WEB_OUT}/icon-${side}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QF_WEB_OUT}
    COMMAND ${QF_WEB_NATIVE_BUILD}/tools/qf-pixel icon --side ${side} --background "#1a1c2c"
            --out ${icon} ${qf_web_icon_cells}
    DEPENDS qf_web_native_assets ${QF_ASSET_DIR}/Sprites/Unit/armor16x16.png
            ${QF_ASSET_DIR}/Sprites/Unit/weapon16x16.png
    COMMENT "Drawing the page's ${side} px icon"
    VERBATIM)
  list(APPEND qf_web_icons ${icon})
endforeach()
add_custom_target(qf_web_icons ALL DEPENDS ${qf_web_icons})

# --- the main scene's frame costs in WebAssembly (build/web-cmake/bench_render_frames-node.js) ---
# bench/render's bench_render_frames built as the page builds the game, run by Node.js (the same
# V8 as Chromium, with a fine clock): one frame's logic and its drawing apart, in WebAssembly.
# Built when asked for (a bench, not part of the page):
#   cmake --build --preset web --target bench_render_frames-node
#   QF_ASSET_DIR=build/release/assets node --no-experimental-fetch \
#     build/web-cmake/bench_render_frames-node.js [FRAMES]
add_executable(bench_render_frames-node EXCLUDE_FROM_ALL
  ${PROJECT_SOURCE_DIR}/bench/render/MainSceneBench.cpp
  ${PROJECT_SOURCE_DIR}/bench/render/bench_render_frames.cpp
  ${qf_src}/platform/headless/HeadlessMain.cpp)  # (its transport: no network)
target_include_directories(bench_render_frames-node PRIVATE ${PROJECT_SOURCE_DIR}/bench/render)
target_link_libraries(bench_render_frames-node PRIVATE qf_app qf_options)
set_target_properties(bench_render_frames-node PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} SUFFIX ".js"
  LINK_DEPENDS ${PROJECT_SOURCE_DIR}/bench/web/node-env.js)
target_link_options(bench_render_frames-node PRIVATE
  -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432 "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/bench/web/node-env.js")
