# The two entry points of the README. Both install what is missing first.
JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
TSAN := build/tsan

.PHONY: setup format check-format example test tsan release clean

setup:
	sh scripts/setup.sh

release: setup
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOTWREN_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

EXAMPLE := build/example

# The main job without a printer: a 4x6 inch shipping label as the MUNBYN's TSPL job and its preview.
example: release
	mkdir -p $(EXAMPLE)
	$(RELEASE)/dotwren print examples/shipping-label-4x6.pdf --dry-run $(EXAMPLE)/shipping-label.tspl --preview $(EXAMPLE)/shipping-label.png
	@echo "TSPL job for the printer: $(EXAMPLE)/shipping-label.tspl"
	@echo "Preview of the label:     $(EXAMPLE)/shipping-label.png"

# The C++ sources as .clang-format lays them out; `make format` lays them out so.
SOURCES = git ls-files '*.cpp' '*.h'

format:
	$(SOURCES) | xargs clang-format -i

check-format: setup
	$(SOURCES) | xargs clang-format --dry-run --Werror

test: setup check-format
	cmake -S . -B $(TEST) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTWREN_SANITIZE=ON -DDOTWREN_BENCH=OFF
	cmake --build $(TEST) -j $(JOBS)
	ctest --test-dir $(TEST) --output-on-failure -j $(JOBS)

# The tests under ThreadSanitizer, in a build of their own; TESTS=regex picks some.
tsan: setup
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTWREN_TSAN=ON -DDOTWREN_BENCH=OFF
	cmake --build $(TSAN) -j $(JOBS)
	ctest --test-dir $(TSAN) --output-on-failure -j $(JOBS) $(if $(TESTS),-R '$(TESTS)')

clean:
	rm -rf build
