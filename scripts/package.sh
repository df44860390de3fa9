#!/usr/bin/env bash
# Builds Hullmark (Release) and packages it as build/package/hullmark_{version}_amd64.deb, its
# library dependencies found by dpkg-shlibdeps; then lists the package's files. Install it
# with: sudo apt install ./build/package/hullmark_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
# dpkg-dev: dpkg-shlibdeps; file: the stripping of cpack.
hullmark_install "${hullmark_packages[@]}" dpkg-dev file

# Debian's hardening flags (stack protector, fortified functions, full RELRO).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DHULLMARK_TESTS=OFF -DHULLMARK_BENCH=OFF \
    -DHULLMARK_TOOLS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build build/package
(cd build/package && cpack -G DEB)
deb=$(ls build/package/hullmark_*_amd64.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
echo "Made $deb"
