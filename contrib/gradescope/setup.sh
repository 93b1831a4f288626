#!/usr/bin/env bash
# Runs once when the autograder's image is built (as root, in /autograder/source, which holds
# this upload): installs the Debian packages the toolchain needs, builds vorn from the
# toolchain's source uploaded beside this file as vorn-src/, and installs it in /usr/local/bin.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends cmake ninja-build g++ \
  libcli11-dev libtomlplusplus-dev libre2-dev nlohmann-json3-dev
cmake -S "$here/vorn-src" -B /tmp/vorn-build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORN_TESTS=OFF
cmake --build /tmp/vorn-build --target vorn
cmake --install /tmp/vorn-build --prefix /usr/local
