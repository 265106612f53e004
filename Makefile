# The two commands of a fresh clone: `make run` builds and starts the
# program, `make check` builds and runs every test (plain and sanitized).

JOBS ?= $(shell nproc)
RELEASE := build/release
SANITIZE := build/sanitize

.PHONY: run build check check-release check-sanitize clean

run: build
	@$(RELEASE)/src/velmorick

build:
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

check: check-release check-sanitize

check-release: build
	ctest --test-dir $(RELEASE) --output-on-failure -j $(JOBS)

check-sanitize:
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DVELMORICK_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS)
	ctest --test-dir $(SANITIZE) --output-on-failure -j $(JOBS)

clean:
	rm -rf build

# The Windows leg: the program and its unit tests cross-built with MinGW-w64
# and run under Wine, then the end-to-end tests (a Linux test program) run
# the .exe under Wine; one fresh Wine prefix serves both and is removed after.
WINDOWS := build/windows
WINDOWS_E2E := build/windows-e2e

.PHONY: build-windows check-windows

check: check-windows

build-windows:
	@cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(WINDOWS) -j $(JOBS)

check-windows: build-windows
	@cmake -S tests/windows/e2e -B $(WINDOWS_E2E) -DVELMORICK_WINDOWS_BUILD=$(abspath $(WINDOWS)) >/dev/null
	@cmake --build $(WINDOWS_E2E) -j $(JOBS)
	tests/windows/with_wine_prefix.sh sh -c '\
	  ctest --test-dir $(WINDOWS) --output-on-failure -j $(JOBS) && \
	  ctest --test-dir $(WINDOWS_E2E) --output-on-failure -j $(JOBS)'

# --- Install, package, benchmark ----------------------------------------------
# `make check` also checks both ways of installing: `cmake --install` and the
# Debian package that `cpack -G DEB` builds (unpacked, its program gives the
# complete run and its manual page renders cleanly). `make bench` measures
# the Release program against its cost floor; it takes a few minutes and is
# not part of `make check`.
.PHONY: check-package bench

check: check-package

check-package: build
	tests/package/check_package.sh $(RELEASE)

bench:
	bench/run
