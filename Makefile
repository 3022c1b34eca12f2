# The two commands of the README: `make run` and `make test`.
# Each installs what is missing, configures and builds before it does its job.

MAKEFLAGS += --no-print-directory

BUILD_DIR ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo
# ON makes every compiler warning an error (CI sets it).
WERROR ?= OFF
SANITIZE_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 180
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp

.PHONY: all deps configure build run test smoke screenshots bench package sanitize fuzz gdi-check clean

all: build

deps:
	@bash scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBRIMORA_WERROR=$(WERROR) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@bash scripts/demo.sh $(BUILD_DIR)/brimora

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# The window on a real X server, clicked through (CI runs it after the tests).
smoke: build
	@xvfb-run -a env QT_QPA_PLATFORM=xcb $(BUILD_DIR)/tests/window/window_tests --gtest_filter='*SmokeOnX11*'
	@xvfb-run -a env QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=1.5 $(BUILD_DIR)/tests/window/window_tests --gtest_filter='*SmokeOnX11*'

# The README's pictures of both tabs.
screenshots: build
	@bash scripts/screenshots.sh $(BUILD_DIR)/brimora

bench: build
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target benchmarks
	@bash scripts/bench.sh $(BUILD_DIR)

# The Debian package, checked by lintian, the AppStream validator and
# hardening-check (CI runs it after the tests).
package: build
	@bash scripts/package-deps.sh
	@bash scripts/package-check.sh $(BUILD_DIR)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DBRIMORA_SANITIZE=ON -DBRIMORA_WERROR=$(WERROR) > /dev/null
	@cmake --build $(SANITIZE_DIR) -j$(JOBS)
	@cd $(SANITIZE_DIR) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# Each libFuzzer target for FUZZ_SECONDS over its seed corpus (clang).
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DBRIMORA_FUZZ=ON -DBRIMORA_WERROR=$(WERROR) > /dev/null
	@cmake --build $(FUZZ_DIR) -j$(JOBS) --target fuzzers
	@bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Not part of `test`: installs Wine and mingw-w64 to draw the reference.
gdi-check: configure
	@bash scripts/gdi-check.sh $(BUILD_DIR) $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) demo
