# Tintora: "make run" builds and opens the window, "make test" builds and runs every test,
# "make deb" builds the Debian package build/tintora_VERSION_ARCH.deb,
# "make web" builds the page for a web browser and "make web-serve" serves it on this machine.
# Both first install any missing Debian packages (when run as root; otherwise they say what is missing).

BUILD    := build
SANITIZE := build-sanitize
FUZZ     := build-fuzz
WEB      := build-web
PORT     ?= 8080
JOBS     ?= $(shell nproc)
FUZZTIME ?= 600

PACKAGES := cmake g++ make pkg-config gzip libsdl2-dev libpng-dev libgtest-dev libgmock-dev \
            libbenchmark-dev libx11-dev console-setup-linux xvfb xauth xfonts-base xdotool x11-apps openbox \
            desktop-file-utils shared-mime-info \
            clang libclang-rt-14-dev libgdk-pixbuf-2.0-dev webp-pixbuf-loader libcairo2-dev poppler-utils \
            labelme-examples valgrind
# The system's printers (libcups), and a CUPS server with Debian's PDF printer for the printing tests.
PACKAGES += libcups2-dev cups printer-driver-cups-pdf
# Shared links are deflated with zlib; timelapses are written with giflib and libwebp's animation encoder.
PACKAGES += zlib1g-dev libgif-dev libwebp-dev
# The Debian package (make deb) and its test: the tools that build and check it, and what the test
# uses of the installed files.
PACKAGES += dpkg-dev lintian appstream libglib2.0-bin file man-db
# The web build and its browser tests.
PACKAGES += emscripten chromium
# Emscripten's compiler finds its JavaScript modules in Debian's Node.js folder.
EMENV    := NODE_PATH=/usr/share/nodejs

.PHONY: setup configure build run test bench fuzz install deb clean web web-serve

setup:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get -o DPkg::Lock::Timeout=600 update -qq && DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $$missing </dev/null; \
	  else \
	    echo "Tintora needs these Debian packages:$$missing"; \
	    echo "Install them with: sudo apt-get install$$missing"; exit 1; \
	  fi; \
	fi

configure: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: configure
	cmake --build $(BUILD) -j$(JOBS)

# The pictures and printer files of a trial run go to a folder of the build, not into the checkout.
run: build
	mkdir -p $(BUILD)/pictures
	./$(BUILD)/tintora --dir $(BUILD)/pictures

# The page: a folder of static files, $(WEB)/site.
web: setup
	$(EMENV) emcmake cmake -S web -B $(WEB) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(EMENV) cmake --build $(WEB) -j$(JOBS)

web-serve: web
	node web/serve.js $(WEB)/site $(PORT)

# The browser tests' driver for Debian's Chromium, from npm (it downloads no browser).
$(WEB)/npm/node_modules/.package-lock.json: tests/web/package.json tests/web/package-lock.json
	mkdir -p $(WEB)/npm
	cp tests/web/package.json tests/web/package-lock.json $(WEB)/npm/
	npm ci --prefix $(WEB)/npm --no-audit --no-fund --loglevel=error

test: build web $(WEB)/npm/node_modules/.package-lock.json
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTORA_SANITIZE=ON -DTINTORA_WINDOW=OFF
	cmake --build $(SANITIZE) -j$(JOBS)
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTORA_FUZZ=ON -DTINTORA_WINDOW=OFF
	cmake --build $(FUZZ) -j$(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)
	cd $(SANITIZE) && ctest --output-on-failure -j$(JOBS)
	cd $(FUZZ) && ctest --output-on-failure -j$(JOBS)

# The native benchmarks, then the browser bench (bench/web/bench.js): the page in headless Chromium.
bench: build web $(WEB)/npm/node_modules/.package-lock.json
	./$(BUILD)/bench/tintora-bench
	if [ -x $(BUILD)/bench/tintora-window-bench ]; then ./$(BUILD)/bench/tintora-window-bench; fi
	sh bench/instructions.sh ./$(BUILD)/bench/tintora-bench
	./$(BUILD)/bench/tintora-bench-journal
	NODE_PATH=$(WEB)/npm/node_modules node bench/web/bench.js $(WEB)/site $(BUILD)/tintora-replay

fuzz: setup
	CXX=clang++ cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTINTORA_FUZZ=ON -DTINTORA_WINDOW=OFF
	cmake --build $(FUZZ) -j$(JOBS)
	for t in picture block config printer script image escp journal; do \
	  mkdir -p $(CURDIR)/$(FUZZ)/fuzz/corpus-$$t; \
	  $(FUZZ)/fuzz/fuzz-$$t -max_total_time=$(FUZZTIME) -timeout=10 $$(cat $(CURDIR)/fuzz/$$t.flags 2>/dev/null) \
	    $(CURDIR)/$(FUZZ)/fuzz/corpus-$$t \
	    $(CURDIR)/fuzz/corpus/$$t || exit 1; \
	done

install: build
	cmake --install $(BUILD)

deb: build
	cmake --build $(BUILD) --target deb

clean:
	rm -rf $(BUILD) $(SANITIZE) $(FUZZ) $(WEB)
