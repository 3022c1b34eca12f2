# The two commands of the README: `make run` and `make test`.
# Each installs what is missing, configures and builds before it does its job.

MAKEFLAGS += --no-print-directory

BUILD_DIR ?= build
JOBS ?= 2
BUILD_TYPE ?= RelWithDebInfo

.PHONY: all deps configure build run test bench gdi-check clean

all: build

deps:
	@bash scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	@bash scripts/demo.sh $(BUILD_DIR)/brimora

test: build
	@cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

bench: build
	@cmake --build $(BUILD_DIR) -j$(JOBS) --target benchmarks
	@bash scripts/bench.sh $(BUILD_DIR)

# Not part of `test`: installs Wine and mingw-w64 to draw the reference.
gdi-check: configure
	@bash scripts/gdi-check.sh $(BUILD_DIR) $(JOBS)

clean:
	rm -rf $(BUILD_DIR) demo
