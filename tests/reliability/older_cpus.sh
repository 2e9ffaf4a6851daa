#!/usr/bin/env bash
# The core and add-on tests on emulated x86-64 machines that lack what the
# build machine has, so that the paths taken when the run-time checks say no
# are tested too: Nehalem has SSSE3 and popcnt but no AVX2; qemu64 is the
# x86-64 baseline, without SSSE3 or popcnt. The host suite's tests that end
# a process are left out: the emulator reports a child's abort differently.
#   tests/reliability/older_cpus.sh [BUILD_DIR]   (default build, as npm test makes it)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
[ "$(uname -m)" = x86_64 ] || { echo "older_cpus: not an x86-64 machine, nothing to do"; exit 0; }
for cpu in Nehalem qemu64; do
  for suite in tests/cpp/tessaline_tests tests/host/tessaline_addon_tests; do
    echo "older_cpus: $suite on $cpu"
    qemu-x86_64 -cpu "$cpu" "$build/$suite" --gtest_brief=1
  done
done
