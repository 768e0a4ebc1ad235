# The two commands: `make play` and `make test`. Both install what is missing, build and run.
# `make web` builds the browser version into build/web/ (the page, its script, wasm and data);
# `make test` builds it too, for the tests that play the same runs in it (tests/node).
JOBS ?= $(shell nproc)
SAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1 \
          LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
          UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: bench-web play test deps test-deps bench-deps web-deps web web-shots web-ui-check build-release build-test bench format check-format clean

play: deps build-release
	scripts/play

# The tests include the browser build played in Chromium (tests/web): make test builds the page
# and installs Chromium and puppeteer-core (tests/web/install) before ctest.
test: test-deps build-test web
	tests/web/install
	@if [ -n "$$DISPLAY" ]; then \
	  $(SAN_ENV) ctest --preset test -j $(JOBS); \
	else \
	  $(SAN_ENV) xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset test -j $(JOBS); \
	fi

deps:
	scripts/install-deps

test-deps:
	scripts/install-deps --test

bench-deps:
	scripts/install-deps --bench

web-deps: deps
	scripts/install-deps --web

# The browser build: the native asset tools make the resource tree (build/release), emscripten
# compiles the game (build/web-cmake) and links the page into build/web/.
web: web-deps
	cmake --preset release
	cmake --build --preset release --target qf_assets qf_asset_list -j $(JOBS)
	cmake --preset web
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS)
	@echo "make web: the page is in build/web/ (make play-web serves it with the ranking server)"

# Screenshots of the page in headless Chromium as a phone, into build/test/web-shots/.
web-shots: web
	tests/web/install
	node tests/web/shoot.mjs --step title:wait:1500

# The page's name entry (hidden text field, IME), share and install checks in headless Chromium.
web-ui-check: web
	tests/web/install
	tests/web/run-page-check ui-check.mjs

build-release:
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-test:
	cmake --preset test
	cmake --build --preset test -j $(JOBS)

bench: bench-deps
	cmake --preset bench
	cmake --build --preset bench -j $(JOBS)
	scripts/run-benchmarks

# The browser bench: the page in headless Chromium (download, first frame, frame cost, touch).
bench-web: web
	cmake --build --preset release --target quilbyfardon-server -j $(JOBS)
	tests/web/install
	scripts/bench-web

# Formats every C++ file in place (.clang-format, clang-format 14); check-format only lists them.
format: test-deps
	scripts/format

check-format: test-deps
	scripts/check-format

clean:
	rm -rf build

# The browser build served by the ranking server, page and API on one port; prints the address.
# LISTEN=0.0.0.0:8080 lets a phone on the same network open it.
.PHONY: play-web
play-web: web build-release
	scripts/play-web $(if $(LISTEN),--listen $(LISTEN))
