# The two entry points of the README. Both install what is missing first.
JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test

.PHONY: setup example test release clean

setup:
	sh scripts/setup.sh

release: setup
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOTWREN_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

example: release
	$(RELEASE)/dotwren version

test: setup
	cmake -S . -B $(TEST) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTWREN_SANITIZE=ON -DDOTWREN_BENCH=OFF
	cmake --build $(TEST) -j $(JOBS)
	ctest --test-dir $(TEST) --output-on-failure -j $(JOBS)

clean:
	rm -rf build
