#!/usr/bin/env bash
# Cross-builds the arm64 add-on with the C++ tests and the fake-host add-on
# tests, then runs them all under qemu-aarch64 with the cross sysroot.
# Needs g++-aarch64-linux-gnu, qemu-user and libgtest-dev (sources).
set -euo pipefail
cd "$(dirname "$0")/../.."

if ! command -v qemu-aarch64 >/dev/null; then
  echo "tests/arm64: qemu-aarch64 is not installed (Debian/Ubuntu: apt-get install qemu-user)" >&2
  exit 1
fi
node scripts/build_binary.mjs --arch arm64 --tests
ctest --test-dir build-arm64 --output-on-failure --parallel "$(nproc)"
