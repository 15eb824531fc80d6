# The user's entry: `make run` and `make test` install what is missing, build what they need and
# go. `make bench` runs the benchmarks; `make install` installs for the current user.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Further CMake settings, for example CMAKE_FLAGS=-DCMAKE_BUILD_TYPE=Debug. They come after the
# defaults, so they win.
CMAKE_FLAGS ?=
# Where `make install` puts the program and `make uninstall` removes it from: a prefix the user can
# write, since the program saves its page in its own folder.
PREFIX ?= $(HOME)/.local
export PREFIX
# 0 lets `make bench` end with status 0 even when a figure misses its target.
BENCH_FAIL ?= 1

# CMake's own progress lines, without make's "Entering directory" lines of the nested builds.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure program tests benchmarks run test bench install uninstall format \
	format-check clean

all: program

deps:
	@scripts/install-deps

# Ninja builds the objects of different libraries side by side and prints one progress line at a
# time; a build folder made earlier keeps the generator it was made with.
GENERATOR = $(if $(wildcard $(BUILD_DIR)/CMakeCache.txt),,-G Ninja)

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

# The program and what it links, nothing else.
program: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target bidquill

# The program and every test; the benchmarks are not part of it.
tests: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

benchmarks: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

run: program
	@scripts/run-program $(BUILD_DIR)/bidquill

test: tests
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

bench: benchmarks
	@BENCH_FAIL=$(BENCH_FAIL) scripts/run-bench $(BUILD_DIR)

# The program and its manual page, then everything into the prefix, which keeps its own record of
# what it got.
install: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target bidquill bidquill_manual
	@cmake --install $(BUILD_DIR) --prefix "$$(realpath -ms -- "$$PREFIX")"

# Needs only the prefix: no build, from any clone.
uninstall:
	@scripts/uninstall "$$PREFIX"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: deps
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

clean:
	@rm -rf $(BUILD_DIR)
