# SPDX-License-Identifier: GPL-3.0-or-later
# Wrappers over CMake. `make demo` builds VORTIL and makes the demo's AY
# file; `make test` builds everything and runs the whole test suite twice,
# once plainly and once under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the Windows build's tests under Wine (the long tests only plainly).
# `make windows` cross-builds build-windows/vortil.exe.

BUILD      ?= build
SAN_BUILD  ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
WIN_BUILD  ?= build-windows
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
CTEST_FLAGS = --output-on-failure -j $(JOBS)
# Tests labelled long (zexall: tens of seconds of plain CPU) run only in
# the plain build's check, not under the sanitizers nor under Wine.
NOT_LONG = -LE long

.PHONY: all build demo check check-minimal sanitize windows windows-test windows-compare test fuzz bench install package clean

all: build

build:
	cmake -S . -B $(BUILD) -DVORTIL_WERROR=ON -DVORTIL_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

# Only the tool and the player client: no test is compiled for the demo.
demo:
	cmake -S . -B $(BUILD) -DVORTIL_WERROR=ON -DVORTIL_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target vortil ay_play
	cd examples && ../$(BUILD)/vortil demo
	$(BUILD)/tools/ay_play examples/demo.ay
	$(BUILD)/tools/ay_play examples/demo.ay 0 6 --wav examples/demo.wav
	@echo
	@echo "The AY file is examples/demo.ay. Load it in any AY player (one built on"
	@echo "Game Music Emu, say), or listen to its first song in examples/demo.wav."

check: build
	cd $(BUILD) && ctest $(CTEST_FLAGS)

sanitize:
	cmake -S . -B $(SAN_BUILD) -DVORTIL_WERROR=ON -DVORTIL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest $(CTEST_FLAGS) $(NOT_LONG)

windows:
	cmake -S . -B $(WIN_BUILD) -DVORTIL_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WIN_BUILD) -j $(JOBS) --target vortil

# The unit and end-to-end tests under Wine, then every AY file of the
# Windows build compared with the Linux build's.
windows-test: windows build
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && ctest $(CTEST_FLAGS) $(NOT_LONG)
	sh tests/windows/wine-run.sh --session $(WIN_BUILD)/wine $(MAKE) windows-compare

windows-compare:
	tests/windows/compare.sh --self-test $(BUILD)/vortil $(WIN_BUILD)/vortil.exe
	tests/windows/compare.sh $(BUILD)/vortil $(WIN_BUILD)/vortil.exe

# The tool alone, as a packager builds it: no test library needed.
check-minimal:
	JOBS=$(JOBS) tests/check_minimal_build.sh build-minimal

test: check check-minimal sanitize windows-test

# The fuzz targets: descriptions for FUZZ_SECONDS, then AY files for half
# as long, then AY files run on the emulated Z80 for a quarter, then random
# code on the Z80 core and on z80ex for a quarter. A failing input is kept
# in $(FUZZ_BUILD).
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DVORTIL_FUZZ=ON -DVORTIL_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target vortil_fuzz unpack_fuzz emu_fuzz z80_oracle_fuzz
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/ay_corpus $(FUZZ_BUILD)/emu_corpus $(FUZZ_BUILD)/z80_corpus
	$(FUZZ_BUILD)/fuzz/vortil_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=4096 -print_final_stats=1 \
	  -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/ $(CURDIR)/$(FUZZ_BUILD)/corpus $(CURDIR)/fuzz/corpus
	$(FUZZ_BUILD)/fuzz/unpack_fuzz -max_total_time=$$(( ($(FUZZ_SECONDS) + 1) / 2 )) -timeout=10 -max_len=4096 \
	  -print_final_stats=1 -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/ $(CURDIR)/$(FUZZ_BUILD)/ay_corpus \
	  $(CURDIR)/fuzz/ay_corpus
	$(FUZZ_BUILD)/fuzz/emu_fuzz -max_total_time=$$(( ($(FUZZ_SECONDS) + 3) / 4 )) -timeout=10 -max_len=4096 \
	  -print_final_stats=1 -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/ $(CURDIR)/$(FUZZ_BUILD)/emu_corpus \
	  $(CURDIR)/fuzz/ay_corpus
	$(FUZZ_BUILD)/fuzz/z80_oracle_fuzz -max_total_time=$$(( ($(FUZZ_SECONDS) + 3) / 4 )) -timeout=10 -max_len=1024 \
	  -print_final_stats=1 -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/ $(CURDIR)/$(FUZZ_BUILD)/z80_corpus

# Then the Z80 core against the last build on z80ex (bench/z80).
bench: build
	bench/run
	BUILD=$(BUILD) bench/z80

# The packages: build/vortil_VERSION-1_ARCH.deb (vortil, ay_play and the
# manual page, from the build configured as for the demo: no test) and
# build-windows/vortil-VERSION-windows-x86_64.zip (vortil.exe, README.txt,
# LICENSE.txt). Builds that are there are reused.
package: windows
	cmake -S . -B $(BUILD) -DVORTIL_WERROR=ON -DVORTIL_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target vortil ay_play
	cd $(BUILD) && cpack -G DEB
	cd $(WIN_BUILD) && cpack -G ZIP

install: build
	cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) build-minimal
