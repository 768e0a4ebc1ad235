# Every outside library the project uses, found once, as imported targets:
#   PkgConfig::SDL2 PkgConfig::SDL2_mixer PkgConfig::FREETYPE (the asset tools' fonts)
#   QF_STB_INCLUDE_DIR (stb_image), and with tests PkgConfig::SDL2_ttf (the text reference)
#   nlohmann_json::nlohmann_json PkgConfig::HTTPLIB Boost::headers SQLite::SQLite3 PostgreSQL::PostgreSQL
#   OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB (the page's gzip copies) Threads::Threads, and with tests GTest::gtest_main, GTest::gmock,
#   benchmark::benchmark.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_mixer REQUIRED IMPORTED_TARGET SDL2_mixer)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# PNG pictures are read and written with stb_image and stb_image_write (header-only).
find_path(QF_STB_INCLUDE_DIR stb/stb_image.h stb/stb_image_write.h)
if(NOT QF_STB_INCLUDE_DIR)
  message(FATAL_ERROR "stb_image is missing: run scripts/install-deps (package libstb-dev).")
endif()
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Boost.Beast and Asio (header-only): the ranking server's connections
find_package(Boost 1.74 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(PostgreSQL REQUIRED)
find_package(OpenSSL REQUIRED)
# gzip copies of the page's files, made once when the server starts (--web)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

if(QF_TESTS)
  # the reference the text drawing is checked against (tests only)
  pkg_check_modules(SDL2_ttf REQUIRED IMPORTED_TARGET SDL2_ttf)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(QF_BENCH OR QF_TESTS)
  find_package(benchmark QUIET)
endif()

# The Misaki pixel font, for text in English and Japanese.
find_file(QF_MISAKI_FONT NAMES misaki_gothic.ttf misaki_gothic_2nd.ttf
  PATHS /usr/share/fonts/truetype/misaki /usr/share/fonts/truetype /usr/share/fonts
  PATH_SUFFIXES misaki NO_DEFAULT_PATH)
if(NOT QF_MISAKI_FONT)
  message(FATAL_ERROR "The Misaki font is missing: run scripts/install-deps (package fonts-misaki).")
endif()
