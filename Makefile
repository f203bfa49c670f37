# Quorin console. `make run` opens the console against the simulated
# platform; `make test` runs every suite. Everything else is a helper.

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
EXE        := $(BUILD)/pelkor-quorin-console
STAMP      := $(BUILD)/.bootstrap-stamp
LOCKS      := $(wildcard web/package-lock.json platform-sim/package-lock.json contract/experience/package-lock.json e2e/*/package-lock.json bench/package-lock.json)
SIM_PORT   ?= 4200

.PHONY: all build web native run lint test deb test-native test-web test-sim test-e2e-browser test-e2e-desktop test-fuzz test-package package bench fuzz clean

all: build

# Installs Debian and npm dependencies when the bootstrap or a lock file changed.
$(STAMP): scripts/bootstrap $(LOCKS)
	@mkdir -p $(BUILD)
	scripts/bootstrap
	@touch $@

web: $(STAMP)
	@if [ -f web/package.json ]; then npm --prefix web run build --silent; fi

$(BUILD)/build.ninja: CMakeLists.txt $(STAMP)
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

native: $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

build: web
	$(MAKE) --no-print-directory native

# Starts the simulator (demo credentials are printed by it) and opens the console.
run: build
	@scripts/run-console $(EXE) $(SIM_PORT)

# The lint and format gate (ESLint, Prettier, tsc, clang-format).
lint: $(STAMP)
	scripts/lint

test: lint
	$(MAKE) --no-print-directory build
	$(MAKE) --no-print-directory test-native test-fuzz test-web test-sim test-e2e-browser test-e2e-desktop
	@# What the build above made is what gets packaged: no second build.
	$(MAKE) --no-print-directory deb
	packaging/test-package $(BUILD)

test-native:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 600

test-web:
	@if [ -f web/package.json ]; then npm --prefix web test --silent; fi

test-sim:
	@if [ -f platform-sim/package.json ]; then npm --prefix platform-sim test --silent; fi

test-e2e-browser:
	@if [ -x e2e/browser/run ]; then e2e/browser/run; fi

test-e2e-desktop:
	@if [ -x e2e/desktop/run ]; then e2e/desktop/run $(EXE); fi

# The console and the pelkor tool as a Debian package, in $(BUILD)/package.
package: build
	$(MAKE) --no-print-directory deb

# The package from the current build, without building first.
deb:
	cd $(BUILD) && cpack -G DEB --config CPackConfig.cmake

# Builds the package, lints it and (as root) installs and starts it once.
test-package: package
	packaging/test-package $(BUILD)

bench: build
	@for b in bench/*/run; do echo "== $$b"; $$b || exit 1; done

# Short bounded runs of the libFuzzer targets (clang); `make fuzz` runs longer.
FUZZ_SECONDS ?= 10
test-fuzz:
	native/pelkor_cmd/fuzz/run $(FUZZ_SECONDS)
	native/pelkor_session/fuzz/build.sh $(FUZZ_SECONDS)

fuzz: $(STAMP)
	$(MAKE) --no-print-directory test-fuzz FUZZ_SECONDS=300

clean:
	rm -rf $(BUILD) web/dist
