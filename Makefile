# make run   installs what is missing, builds, installs the program into
#            RUN_DIR (where its records live, apart from the build folder)
#            and starts it.
# make test  installs what is missing, builds and runs every test.
BUILD_DIR := build
RUN_DIR ?= $(HOME)/.local/share/quillbar

.PHONY: all bootstrap build test run install bench fuzz format clean

all: build

bootstrap:
	@bash scripts/bootstrap

build: bootstrap
	cmake --preset default
	cmake --build --preset default

test: build
	ctest --preset default

install: build
	cmake --install $(BUILD_DIR) --prefix "$(RUN_DIR)"

run: install
	"$(RUN_DIR)/quillbar"

bench: build
	cmake --build --preset default --target benchmarks
	@set -e; for b in $(BUILD_DIR)/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then echo "== $$b"; "$$b"; fi; done

FUZZ_SECONDS ?= 60
fuzz: bootstrap
	cmake -S . -B $(BUILD_DIR)/fuzz -DQB_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD_DIR)/fuzz -j2
	mkdir -p $(BUILD_DIR)/fuzz/corpus
	cp tests/data/profile/*/before.ini tests/data/profile/*/after.ini $(BUILD_DIR)/fuzz/corpus/ 2>/dev/null || true
	$(BUILD_DIR)/fuzz/fuzz/fuzz_record -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	      -timeout=5 -rss_limit_mb=1024 -len_control=0 $(BUILD_DIR)/fuzz/corpus

format:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

# Only the build folder goes; records live in RUN_DIR and are never touched.
clean:
	rm -rf $(BUILD_DIR)
