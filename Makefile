# Two commands do everything: `make run` and `make test`. Both install what is missing first.
SHELL := /bin/bash
BUILD := build
PORT ?= 8443
DATA_DIR ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/ostrel-service
CLIENT_SOURCES := $(shell find client -path client/node_modules -prune -o -path client/build -prune \
	-o -path client/.svelte-kit -prune -o -type f -print) $(shell find assets -type f)

.PHONY: all deps build run test test-unit clean format

all: build

deps: $(BUILD)/.deps-stamp client/node_modules/.install-stamp

# The package list is checked on every run (one dpkg query each), so a package added to the
# script is installed on the next make.
$(BUILD)/.deps-stamp: FORCE
	@mkdir -p $(BUILD)
	@./scripts/install-deps.sh
	@touch $@

client/node_modules/.install-stamp: client/package.json client/package-lock.json
	cd client && npm ci --no-audit --no-fund
	@touch $@

client/build/index.html: client/node_modules/.install-stamp $(CLIENT_SOURCES)
	cd client && npm run build
	@touch $@

$(BUILD)/build.ninja: CMakeLists.txt | $(BUILD)/.deps-stamp
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps client/build/index.html $(BUILD)/build.ninja
	cmake --build $(BUILD) -j2

run: build
	./scripts/run.sh "$(BUILD)" "$(DATA_DIR)" "$(PORT)"

test: build
	./scripts/run-tests.sh "$(BUILD)"

format:
	clang-format -i $$(git ls-files --cached --others --exclude-standard '*.cpp' '*.hpp')

clean:
	rm -rf $(BUILD) client/build client/.svelte-kit

FORCE:
