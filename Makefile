# The two entry points of the README. Both install what is missing first.
JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
TSAN := build/tsan

.PHONY: setup format check-format example test tsan release clean

setup:
	sh scripts/setup.sh

# The program alone: the tests and the benchmarks are a build of their own (see the README).
release: setup
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOTWREN_TESTS=OFF -DDOTWREN_BENCH=OFF
	cmake --build $(RELEASE) -j $(JOBS) --target dotwren

EXAMPLE := build/example

# The main job without a printer: a 4x6 inch shipping label as the MUNBYN's TSPL job and its preview.
example: release
	mkdir -p $(EXAMPLE)
	$(RELEASE)/dotwren print examples/shipping-label-4x6.pdf --dry-run $(EXAMPLE)/shipping-label.tspl --preview $(EXAMPLE)/shipping-label.png
	@echo "TSPL job for the printer: $(EXAMPLE)/shipping-label.tspl"
	@echo "Preview of the label:     $(EXAMPLE)/shipping-label.png"

# The C++ sources as .clang-format lays them out; `make format` lays them out so. Outside a git
# checkout (an exported tree) they are found in the source folders; none found is an error, never a pass.
SOURCE_FOLDERS := app bench core jobs links platform tests main.cpp
SOURCES = if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files '*.cpp' '*.h'; \
	elif [ -n "$(wildcard $(SOURCE_FOLDERS))" ]; then find $(wildcard $(SOURCE_FOLDERS)) -name '*.cpp' -o -name '*.h'; fi
CHECKED_SOURCES = files=$$($(SOURCES)) && [ -n "$$files" ] \
	|| { echo "Could not list the C++ sources in $$(pwd)" >&2; exit 1; }; echo "$$files"

format:
	@$(CHECKED_SOURCES) | xargs clang-format -i

check-format: setup
	@$(CHECKED_SOURCES) | xargs clang-format --dry-run --Werror

test: setup check-format
	cmake -S . -B $(TEST) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTWREN_SANITIZE=ON -DDOTWREN_BENCH=OFF
	cmake --build $(TEST) -j $(JOBS)
	ctest --test-dir $(TEST) --output-on-failure -j $(JOBS)

# The tests under ThreadSanitizer, in a build of their own (through ccache where it is installed); TESTS=regex
# picks some.
CCACHE_LAUNCHER = $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
tsan: setup
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTWREN_TSAN=ON -DDOTWREN_BENCH=OFF $(CCACHE_LAUNCHER)
	cmake --build $(TSAN) -j $(JOBS)
	ctest --test-dir $(TSAN) --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

clean:
	rm -rf build
