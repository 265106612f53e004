# The two commands of a fresh clone: `make run` builds the program alone and
# starts it (its own line goes to standard error, so that standard output is
# the program's alone); `make check` brings the Debian packages the checks need
# (tools/install-packages) and runs every test: plain and sanitized, the
# Windows leg, a leg per further toolchain, a leg per Linux architecture, the
# pages, the package, the analysers, the fuzzers and the fresh-clone check
# (sections below). Each check-* target also runs on its own.

JOBS ?= $(shell nproc)
RELEASE := build/release
SANITIZE := build/sanitize
# The configure options of every build a check makes: warnings are errors
# here, and only here (a plain configure, `make run` or `make release`, a
# distribution's build, turns none into an error). `make program` shares
# build/release with `make build` and says OFF itself, since the cache
# keeps what the last configure set.
CHECKED := -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
UNCHECKED := -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF
# The checks' test builds compile through ccache where it is installed (the
# tests leg installs it), so that a build another leg or an earlier run has
# made is not made again; paths under the clone are taken as relative, so
# that another clone of the same commit finds the same objects. What a user
# or a distribution builds (make run, make release and the checks of the
# release's bytes) compiles without it.
CCACHE := $(shell command -v ccache 2>/dev/null)
CACHED_BUILDS := build check-release check-sanitize check-toolchains check-toolchain-% \
  check-arches check-arch-% build-arch-% kernel-% check-fuzz check-docs build-windows check-windows check-package
ifneq ($(CCACHE),)
$(CACHED_BUILDS): export CMAKE_C_COMPILER_LAUNCHER := $(CCACHE)
$(CACHED_BUILDS): export CMAKE_CXX_COMPILER_LAUNCHER := $(CCACHE)
$(CACHED_BUILDS): export CCACHE_BASEDIR := $(CURDIR)
$(CACHED_BUILDS): export CCACHE_NOHASHDIR := 1
endif
# Every ctest of a check: a configuration that left its tests out fails.
CTEST = ctest --no-tests=error --output-on-failure -j $(JOBS)

.PHONY: run program build packages check check-release check-sanitize clean install uninstall

run: program
	@$(RELEASE)/src/velmorick

# The program's own target and its gzipped manual page only, what
# `cmake --install` installs: no test source and no GoogleTest. The build's
# progress goes to a log; its errors come through in full. Without cmake or
# a C++ compiler it says what to install.
program:
	@cxx="$${CXX:-c++}"; command -v cmake >/dev/null && command -v "$${cxx%% *}" >/dev/null || { \
	  echo "Building needs g++, cmake and make: sudo apt-get install g++ cmake make" >&2; exit 1; }
	@echo "Building $(RELEASE)/src/velmorick" >&2
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release $(UNCHECKED) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target velmorick velmorick_1_gz >$(RELEASE)/program-build.log

# Everything of the Release build: the program, its test programs, the probe.
build: packages-build packages-tests
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release $(CHECKED) >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) -- --no-print-directory

# Every leg's packages first, so that a missing one stops `make check` before
# anything is built; each leg also asks for its own when run alone. Under
# `make check` each leg's step waits for the one of every leg, so that even
# `make -j check` installs once, before anything else runs.
INSTALL_PACKAGES ?= tools/install-packages

packages:
	@$(INSTALL_PACKAGES)

packages-%: $(if $(filter check,$(MAKECMDGOALS)),packages)
	@$(INSTALL_PACKAGES) $*

# `make check`: the packages, then its legs CHECK_LEGS at a time (under
# `make -jN check`, N at a time), in the order of the check-legs lines
# below: the Release build first, as two later legs test its program, then
# the longest, so that the last to end are short. Two at a time fill two
# cores: each leg has long stretches of one process (a root made, a guest
# booted, a fuzzer, lintian). Each leg is a make of its own, with no
# jobserver, so that its builds keep their own JOBS; its output comes whole
# when it ends. Each check-* target also runs alone.
CHECK_LEGS ?= 2

check: packages
	@[ "$$(id -u)" -ne 0 ] || unshare --mount --propagation private true 2>/dev/null || \
	  echo "make check: / is not a mount point here (a plain chroot?): check-fresh and check-debian-13," \
	    "which make mount namespaces of their own, will fail; bind-mount the root onto itself" \
	    "(mount --bind ROOT ROOT) and enter it again to run them" >&2
	@rm -rf $(LEG_VERDICTS) && mkdir -p $(LEG_VERDICTS)
	@$(MAKE) --no-print-directory -O $(if $(filter -j%,$(MAKEFLAGS)),,-j $(CHECK_LEGS)) check-legs

check-legs: leg-release leg-debian-13 leg-arches leg-reproducible leg-toolchains
check-legs: leg-debian-source leg-fuzz leg-sanitize leg-analysis leg-windows
check-legs: leg-docs leg-fresh leg-build-flags leg-package leg-signing

# The legs that test build/release's program wait for the one that builds it.
leg-docs leg-package: leg-release

# Once every leg has ended: one line per leg, in the order above, and a
# failure if any leg failed or never ended.
check-legs:
	@failed=0; echo "make check, leg by leg:"; \
	for leg in $(patsubst leg-%,%,$^); do \
	  verdict="$$(cat $(LEG_VERDICTS)/$$leg 2>/dev/null)" || verdict="did not end"; \
	  printf '  %-24s %s\n' "check-$$leg" "$$verdict"; \
	  case "$$verdict" in passed*) ;; *) failed=$$((failed + 1)) ;; esac; \
	done; \
	if [ $$failed -eq 0 ]; then echo "make check: every leg passed"; \
	else echo "make check: $$failed of $(words $^) legs did not pass"; exit 1; fi

.PHONY: check-legs

# Not a recursive line to make (no $$(MAKE) in it), so that -O holds the
# leg's output until it ends. Its last line says how it ended and what it
# took, and so does its file in LEG_VERDICTS; a failed leg does not stop
# the others.
LEG_VERDICTS ?= build/legs
leg_make := $(MAKE)
leg-%:
	@started=$$(date +%s); \
	  MAKEFLAGS="$(filter-out -j% --jobserver%,$(MAKEFLAGS))" $(leg_make) --no-print-directory check-$*; \
	  status=$$?; took=$$(($$(date +%s) - started)); \
	  if [ $$status -eq 0 ]; then verdict="passed in $$took s"; \
	  else verdict="FAILED in $$took s (status $$status)"; fi; \
	  echo "make check-$*: $$verdict"; \
	  mkdir -p $(LEG_VERDICTS) && echo "$$verdict" >$(LEG_VERDICTS)/$*

# Every test of the Release build but the pages' (label docs), which
# check-docs runs.
check-release: build
	$(CTEST) --test-dir $(RELEASE) -LE docs

# The same tests sanitized, the pages' again left out: they feed the program
# only inputs the end-to-end and unit tests already give it here, and the
# Release build has compiled them with this compiler.
check-sanitize: packages-sanitize packages-tests
	@cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DVELMORICK_SANITIZE=ON \
	  -DVELMORICK_DOCS_TESTS=OFF $(CHECKED) >/dev/null
	@cmake --build $(SANITIZE) -j $(JOBS) -- --no-print-directory
	$(CTEST) --test-dir $(SANITIZE) -LE docs

clean:
	rm -rf build

# The program and its manual page under PREFIX (DESTDIR, if set, in front),
# and the same two files removed again.
PREFIX ?= /usr/local
INSTALLED := $(DESTDIR)$(PREFIX)/bin/velmorick $(DESTDIR)$(PREFIX)/share/man/man1/velmorick.1.gz

install: program
	DESTDIR=$(DESTDIR) cmake --install $(RELEASE) --prefix $(PREFIX)

uninstall:
	rm -f $(INSTALLED)

# The Windows leg: the program and its unit tests cross-built with MinGW-w64
# and run under Wine, then the end-to-end cases (a Linux test program) run
# the .exe under Wine; last, the zip (packaging/windows/build-zip) is
# unpacked and its program run under Wine. One fresh Wine prefix serves all three and is
# removed after.
WINDOWS := build/windows
WINDOWS_E2E := build/windows-e2e

.PHONY: build-windows check-windows

# A cross build: folder, toolchain file, further cmake arguments.
define cross_build
	@cmake -S . -B $(1) -DCMAKE_TOOLCHAIN_FILE=$(2) -DCMAKE_BUILD_TYPE=Release $(CHECKED) $(3) >/dev/null
	@cmake --build $(1) -j $(JOBS) -- --no-print-directory
endef
# The end-to-end cases of cross builds: folder, targets (each one's build is
# build/<target>).
define cross_e2e
	@cmake -S tests/e2e/cross -B $(1) -DVELMORICK_TARGET="$(subst $(space),;,$(strip $(2)))" \
	  -DVELMORICK_TARGET_BUILDS=$(abspath build) $(CHECKED) >/dev/null
	@cmake --build $(1) -j $(JOBS) -- --no-print-directory
endef
space := $(subst ,, )

build-windows: packages-windows
	$(call cross_build,$(WINDOWS),cmake/mingw-w64-x86_64.cmake)

check-windows: build-windows
	$(call cross_e2e,$(WINDOWS_E2E),windows)
	tests/windows/with_wine_prefix.sh sh -c '\
	  tests/windows/ctest_under_wine.sh $(JOBS) $(WINDOWS) && \
	  tests/windows/ctest_under_wine.sh $(JOBS) $(WINDOWS_E2E) && \
	  tests/package/check_windows_zip.sh $(WINDOWS)'

# The toolchain legs, one per row of the table of toolchains
# (cmake/toolchains.tsv) whose leg is check-toolchain-NAME and whose Debian
# release is this machine's: each builds the program, its tests and (where
# the row says so) the sanitized build with that row's compilers and C++
# library, warnings as errors and link-time optimisation on, in
# build/toolchain-NAME, and runs the tests (tests/toolchains/toolchain_leg.sh);
# a Windows row's tests run under Wine. The release's toolchain is the
# default one of the legs above; the table's other legs (check-debian-13)
# are made apart.
TOOLCHAINS := $(shell tools/toolchains names own here)

.PHONY: check-toolchains

check-toolchains: $(addprefix check-toolchain-,$(TOOLCHAINS))

check-toolchain-%: packages-toolchain-% packages-tests
	JOBS=$(JOBS) tests/toolchains/toolchain_leg.sh $*

# The Linux legs, one per Debian architecture of LINUX_ARCHES: the program,
# the probe and the end-to-end test program cross-built in build/<arch>
# (cmake/linux-cross.cmake); the architecture's kernel leg
# (tests/kernel/kernel_leg.sh): its Debian kernel booted under qemu-system,
# the whole end-to-end table run inside the guest; the architecture's Debian
# package, checked as this machine's is and its program run under qemu-user.
# The unit tests, which build GoogleTest from its sources for each
# architecture, run under qemu-user on UNIT_TEST_ARCHES: a 32-bit, a
# big-endian and a strict-alignment one. KERNEL_ARCHES have a kernel leg
# (`make check-arches KERNEL_ARCHES=` runs none: check-debian-13 builds and
# packages every architecture with its release's tools, and boots no
# kernel). The lists come from the table of architectures
# (cmake/architectures.tsv); OWN_ARCH, this machine's, from dpkg.
OWN_ARCH := $(shell tools/architectures own)
LINUX_ARCHES := $(shell tools/architectures names cross)
UNIT_TEST_ARCHES := $(shell tools/architectures names cross unit_tests)
KERNEL_ARCHES := $(shell tools/architectures names cross kernel)

.PHONY: build-arches check-arches

build-arches: $(addprefix build-arch-,$(LINUX_ARCHES))
# Two legs at a time, however make was started: a kernel leg keeps one core
# busy and leaves the other to the next architecture's build. Each leg's
# output comes whole when it ends.
check-arches: $(addprefix packages-,$(LINUX_ARCHES)) $(addprefix packages-kernel-,$(KERNEL_ARCHES)) packages-tests
	@$(MAKE) --no-print-directory -O -j 2 $(addprefix check-arch-,$(LINUX_ARCHES))

unit_tests = $(if $(filter $(1),$(UNIT_TEST_ARCHES)),ON,OFF)

build-arch-%: packages-% packages-tests
	$(call cross_build,build/$*,cmake/linux-cross.cmake,-DVELMORICK_ARCH=$* -DVELMORICK_UNIT_TESTS=$(call unit_tests,$*))

kernel-%: build-arch-% packages-kernel-%
	tests/kernel/kernel_leg.sh $* build/$*

check-arch-%: build-arch-%
	$(if $(filter $*,$(UNIT_TEST_ARCHES)),$(CTEST) --test-dir build/$*)
	$(if $(filter $*,$(KERNEL_ARCHES)),$(INSTALL_PACKAGES) kernel-$* && tests/kernel/kernel_leg.sh $* build/$*)
	VELMORICK_PACKAGE_ARCHITECTURE=$* \
	  VELMORICK_LAUNCHER="$$(sed -n 's/^VELMORICK_QEMU:FILEPATH=//p' build/$*/CMakeCache.txt)" \
	  tests/package/check_package.sh build/$*

# --- The pages -----------------------------------------------------------------
# The examples of the README, the user guide and the manual page, read from
# the pages and run against build/release's program, and what every page
# names (links, paths, make targets, fenced blocks, figures, architectures)
# against the tree (tests/docs, ctest label docs); the checker of the
# figures against doctored pages; doc/performance.md, its data and its plot
# against each other and against a fresh benchmark run of the 1 MiB inputs
# (bench/figures check); the fault table of doc/failure.md against this
# machine's kernel. `make bench-page` writes a full run's data into
# doc/performance.jsonl, and the page's table and its plot
# doc/performance-scaling.svg from it.
.PHONY: check-docs bench-page

check-docs: packages-docs build
	$(CTEST) --test-dir $(RELEASE) -L docs
	tests/kernel/fault_table.py check $(OWN_ARCH)
	bench/figures check

bench-page: packages-bench
	bench/figures write

# --- Install, package, benchmark ----------------------------------------------
# `make check` also checks both ways of installing: `cmake --install` and the
# Debian package that packaging/debian/build-deb builds (lintian passes it;
# unpacked, its program gives the complete run, carries the hardening, and
# its manual page renders cleanly); the
# Windows zip is checked by check-windows. `make bench` measures
# the Release program against its cost floor (bench/bench: it says how long it
# will take, a line per measurement, the data in build/bench/results.jsonl,
# then the table) and is not part of `make check`.
.PHONY: check-package bench

check-package: packages-package build
	tests/package/check_package.sh $(RELEASE)

bench: packages-bench
	bench/bench

# ---------------------------------------------------------------------------
# Fuzzing, static analysis and coverage; make check runs the first two too.
#   make check-fuzz      the libFuzzer targets of fuzz/ ($(CLANG), ASan, UBSan)
#                        in build/fuzz, JOBS at a time, each for FUZZ_SECONDS
#                        from its seeds in fuzz/corpus/; a finding fails and is kept in
#                        build/fuzz/findings/
#   make check-analysis  clang-format, clang-tidy (both of LLVM $(ANALYSIS_LLVM)) and
#                        cppcheck over the sources
#   make coverage        line coverage of the unit and end-to-end tests (gcovr)
#   make mutants         faults planted in src/ one at a time, each against the
#                        native unit and end-to-end tests (tools/mutants): the
#                        survivors by file and line in build/mutants/survivors.txt;
#                        MUTANT_FILES (files of src/) and MUTANT_SAMPLE (a count)
#                        narrow it. Not part of make check.

FUZZ := build/fuzz
# The Clang of fuzzing, by Debian's unversioned name ($(CLANG)++), which
# tools/install-packages installs: Clang 14 on Debian 12, 19 on Debian 13.
CLANG := clang
# The analysers' LLVM, named by its version so that every release formats
# and tidies alike: clang-format-N and clang-tidy-N, and clang++-N for their
# compilation database, so that clang-tidy reads the flags its own Clang was
# given. Debian 12 and 13 both have LLVM 19; the analysis leg of
# tools/install-packages names the same version.
ANALYSIS_LLVM := 19
ANALYSIS := build/analysis
COVERAGE := build/coverage
FUZZ_SECONDS ?= 60
FUZZERS := reader dialogue linux_reader

.PHONY: check-fuzz check-analysis check-format check-tidy check-cppcheck analysis-database coverage mutants

check-fuzz: packages-fuzz
	@cmake -S . -B $(FUZZ) -DCMAKE_CXX_COMPILER=$(CLANG)++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELMORICK_FUZZ=ON -DVELMORICK_TESTS=OFF $(CHECKED) >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS) -- --no-print-directory
	@$(MAKE) --no-print-directory -O -j $(JOBS) $(addprefix fuzz-,$(FUZZERS))

# One fuzz target of build/fuzz for FUZZ_SECONDS; check-fuzz runs JOBS of
# them at a time, each one's output whole when it ends.
fuzz-%:
	@mkdir -p $(FUZZ)/corpus/$* $(FUZZ)/findings/$*
	@echo "fuzzing $* for $(FUZZ_SECONDS) s"
	@if ! $(FUZZ)/fuzz/$*_fuzz -max_total_time=$(FUZZ_SECONDS) -max_len=1024 -timeout=10 \
	    -dict=fuzz/integer.dict -print_final_stats=1 -artifact_prefix=$(FUZZ)/findings/$*/ \
	    $(FUZZ)/corpus/$* fuzz/corpus/$* >$(FUZZ)/$*.log 2>&1; then \
	  tail -n 60 $(FUZZ)/$*.log; \
	  echo "$*: FINDING, the input is in $(FUZZ)/findings/$*/"; \
	  exit 1; \
	fi
	@grep -E '^#[0-9]+.*DONE|^Done' $(FUZZ)/$*.log

check-analysis: packages-analysis check-format check-tidy check-cppcheck

check-format: packages-analysis
	@git ls-files '*.cpp' '*.h' | xargs clang-format-$(ANALYSIS_LLVM) --dry-run -Werror
	@echo "clang-format: every source is formatted"

# The compilation database of every program, the fuzz targets included.
analysis-database: packages-analysis
	@cmake -S . -B $(ANALYSIS) -DCMAKE_CXX_COMPILER=clang++-$(ANALYSIS_LLVM) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
	  -DVELMORICK_FUZZ=ON $(CHECKED) >/dev/null

# Every source of the tree that this machine's build compiles (GoogleTest's
# own stay out of the database); the Windows back end and its tests are
# compiled by the Windows leg only.
check-tidy: analysis-database
	@if grep -o '"file": "[^"]*"' $(ANALYSIS)/compile_commands.json | cut -d'"' -f4 | sort -u \
	    | xargs -P $(JOBS) -n 1 clang-tidy-$(ANALYSIS_LLVM) -p $(ANALYSIS) --quiet \
	    >$(ANALYSIS)/clang-tidy.log 2>&1; then \
	  echo "clang-tidy: no finding"; \
	else \
	  grep -v 'warnings\? generated\.$$' $(ANALYSIS)/clang-tidy.log; \
	  exit 1; \
	fi

# GoogleTest is known to cppcheck by its library file, whatever the release
# installs. A false positive is suppressed where it stands, with its reason
# (--inline-suppr). cppcheck 2.11 and later cut their analysis short unless
# told --check-level=exhaustive: the check asks for it where the option
# exists (cppcheck 2.10 has none).
check-cppcheck: analysis-database
	@depth=; cppcheck --check-level=exhaustive --version >/dev/null 2>&1 && depth=--check-level=exhaustive; \
	cppcheck --project=$(ANALYSIS)/compile_commands.json --library=googletest $$depth --inline-suppr \
	  --enable=warning,performance,portability --std=c++20 --error-exitcode=1 -q -j $(JOBS) \
	  --template='{file}:{line}: {severity} ({id}): {message}'
	@echo "cppcheck: no finding"

# The two runs under a file-size limit are left out: the limit would cut the
# program's coverage data as well. Runs that end in the fault handler leave
# with _exit and record nothing.
coverage:
	@command -v gcovr >/dev/null || { echo "make coverage needs gcovr (apt-get install gcovr)"; exit 1; }
	@cmake -S . -B $(COVERAGE) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=--coverage \
	  -DCMAKE_EXE_LINKER_FLAGS=--coverage $(CHECKED) >/dev/null
	@cmake --build $(COVERAGE) -j $(JOBS) -- --no-print-directory
	@find $(COVERAGE) -name '*.gcda' -delete
	@GCOV_ERROR_FILE=/dev/null ctest --no-tests=error --test-dir $(COVERAGE) -j $(JOBS) \
	  -E 'file_size_limit|all_but_the_final_terminator' | tail -n 3
	@gcovr -r . --object-directory $(COVERAGE) --exclude-directories '$(COVERAGE)/CMakeFiles' --filter 'src/'

mutants: packages-tests
	tools/mutants --jobs $(JOBS) $(if $(MUTANT_FILES),--files $(MUTANT_FILES)) \
	  $(if $(MUTANT_SAMPLE),--sample $(MUTANT_SAMPLE))

# ---------------------------------------------------------------------------
# A new user's first command, proven in a clean clone of HEAD with the
# installed GoogleTest hidden (as root, in a mount namespace): `make run`
# builds no test source and gives the complete run byte for byte; a test
# program then builds from GoogleTest's sources.
.PHONY: check-fresh

check-fresh: packages-fresh
	tests/fresh/fresh_clone_test.sh

# ---------------------------------------------------------------------------
# Debian 13 as a fresh machine (tests/debian/debian_leg.sh): a root of its
# own made with mmdebstrap and kept in DEBIAN_13_ROOT (made afresh when its
# recipe changes, after a week, or when a run stopped half-way; outside the
# clone, so that a fresh clone on the same machine finds it, as apt finds its
# cache), and in a clean clone of HEAD inside it `make run`, then every leg
# whose tools or packages differ from Debian 12's, and a simulated install
# of every leg's packages.
DEBIAN_13_ROOT ?= /var/cache/velmorick/debian-13
.PHONY: check-debian-13

check-debian-13: packages-debian-13
	JOBS=$(JOBS) tests/debian/debian_leg.sh 13 trixie $(DEBIAN_13_ROOT)

# ---------------------------------------------------------------------------
# The release: `make release` writes build/dist/ afresh: for every Linux
# architecture in RELEASE_ARCHES its .deb and symbols package
# (velmorick-dbgsym_<version>_<arch>.deb), its binary archive
# velmorick-<version>-<processor>-linux.tar.gz, its RPM where RPM
# distributions ship the architecture (RPM_ARCHES), and its program's bill
# of materials (<archive name>.spdx.json); the Windows zip, its debug zip
# and its bill of materials; the source tarball velmorick-<version>.tar.gz of the commit
# checked out; SHA256SUMS over them all, and, when VELMORICK_SIGNING_KEY
# names an OpenPGP key (the release key, if the tree names one:
# packaging/release-key), its signature SHA256SUMS.asc and the tarball's. The names' processors
# come from the table of architectures. Each program is built as a
# distribution builds it (no warning is an error) in build/dist-build/<arch>,
# and every file but the signature gives the same bytes wherever and
# whenever it is built (doc/packaging.md): this machine's OWN_ARCH and every
# architecture of LINUX_ARCHES, cross-built with cmake/linux-cross.cmake.
#   make check-reproducible  two releases (OWN_ARCH, REPRODUCIBLE_ARCHES, zip,
#                            tarball), from a clone and from its release's
#                            unpacked tarball without git, at other paths,
#                            times, umasks and time zones: the same
#                            SHA256SUMS, every file dated the release's
#                            date, owned by 0/0; then the first one's new
#                            files checked: rpmlint, each RPM installed in
#                            a scratch root and its program run, each
#                            archive unpacked and run, each bill of
#                            materials against its link
#   make check-release-files the same checks of the new files of the last
#                            `make release` here (build/dist)
#   make check-debian-source the Debian source package built offline in a
#                            clean Debian 12 root (kept in
#                            /var/cache/velmorick/debian-root/):
#                            its tests, nocheck, lintian, autopkgtest
#   make check-signing       a throwaway key named in a scratch copy of
#                            the tree: the README's commands verify its
#                            signed release; a changed byte, or a release
#                            whose key and notes are another's, fails;
#                            sign-sums refuses a key the tree does not name
#   make check-build-flags   a plain configure turns no warning into an
#                            error; dpkg-buildflags' flags reach every
#                            compile and the link
DIST := build/dist
DIST_BUILD := build/dist-build
RELEASE_ARCHES := $(OWN_ARCH) $(LINUX_ARCHES)
RPM_ARCHES := $(foreach arch,$(RELEASE_ARCHES),$(if $(filter-out -,$(shell tools/architectures get $(arch) rpm)),$(arch)))
# The cross-built architecture of check-reproducible's releases, written here
# alone: armhf's RPM, archive and bill of materials all have names other
# than its Debian one.
REPRODUCIBLE_ARCHES := armhf
VERSION := $(shell sed -n -E 's/^project.velmorick VERSION ([^ ]+) .*/\1/p' CMakeLists.txt)
SOURCE_TARBALL := $(DIST)/velmorick-$(VERSION).tar.gz

.PHONY: release release-folder release-source release-zip release-sbom-windows \
  check-debian-source check-reproducible check-release-files check-signing check-build-flags

release: $(addprefix release-deb-,$(RELEASE_ARCHES)) $(addprefix release-archive-,$(RELEASE_ARCHES)) \
  $(addprefix release-rpm-,$(RPM_ARCHES)) $(addprefix release-sbom-,$(RELEASE_ARCHES) windows) \
  release-zip release-source
	@packaging/sign-sums $(DIST)
	@echo "$(DIST):" && cat $(DIST)/SHA256SUMS

release-folder: packages-release
	@rm -rf $(DIST) && mkdir -p $(DIST)

# One architecture's package, its symbols package, .buildinfo and .changes
# (and, for this machine's, the source package): dpkg-buildpackage in the
# unpacked source tarball (packaging/debian-release), its CMake build in
# $(DIST_BUILD)/<arch>; the archive, the RPM and the bill of materials are
# made from the same build.
release-deb-%: release-source
	@echo "Building $(DIST)/velmorick_$(VERSION)_$*.deb"
	@JOBS=$(JOBS) packaging/debian-release $* $(SOURCE_TARBALL) $(DIST_BUILD)/$* $(DIST) >/dev/null

release-archive-%: release-deb-%
	@made="$$(packaging/linux-archive $(DIST_BUILD)/$* $(DIST))" && echo "Building $$made"

# The RPMs are built from the source tarball by its RPM recipe; the .deb's build
# names the architecture and its toolchain's strip.
release-rpm-%: release-deb-% release-source
	@made="$$(JOBS=$(JOBS) packaging/rpm/build-rpm $(SOURCE_TARBALL) $(DIST_BUILD)/$* $(DIST))" && \
	  echo "$$made" | sed 's/^/Building /'

release-sbom-%: release-deb-% release-source
	@made="$$(packaging/sbom $(DIST_BUILD)/$* $(SOURCE_TARBALL) $(DIST))" && echo "Building $$made"

# The Windows program is compiled with debug information (-g), which the
# zip's stripped program leaves in velmorick-<version>-win64-debug.zip.
release-zip: release-folder
	@echo "Building $(DIST)/velmorick-$(VERSION)-win64.zip and velmorick-$(VERSION)-win64-debug.zip"
	@cmake -S . -B $(DIST_BUILD)/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-g -DVELMORICK_TESTS=OFF >/dev/null
	@cmake --build $(DIST_BUILD)/windows -j $(JOBS) --target zip >$(DIST_BUILD)/windows/release-build.log
	@cp $(DIST_BUILD)/windows/velmorick-$(VERSION)-win64.zip $(DIST_BUILD)/windows/velmorick-$(VERSION)-win64-debug.zip $(DIST)/

release-sbom-windows: release-zip release-source
	@made="$$(packaging/sbom $(DIST_BUILD)/windows $(SOURCE_TARBALL) $(DIST))" && echo "Building $$made"

release-source: release-folder
	@echo "Building $(SOURCE_TARBALL)"
	@packaging/source-tarball $(VERSION) $(DIST) >/dev/null

check-debian-source: packages-release
	tests/release/check_debian_source.sh

check-reproducible: packages-release
	RELEASE_CHECK_ARCHES="$(REPRODUCIBLE_ARCHES)" tests/release/check_reproducible.sh

check-release-files: packages-release
	tests/release/check_release_files.sh

check-signing: packages-release
	tests/release/check_signing.sh

check-build-flags: packages-release packages-build
	tests/release/check_build_flags.sh
