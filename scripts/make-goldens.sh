#!/usr/bin/env bash
# Writes the golden files under tests/golden/ anew from what the code produces today: builds
# the tests into build/, then runs those with "Golden" in their names with
# ADINTRO_WRITE_GOLDEN=1, which write their files instead of comparing. Then shows what
# changed; a change is meant only when git diff shows the bytes one wants.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test build
cmake --build build -j "$(nproc)" --target adintro_unit_tests
ADINTRO_WRITE_GOLDEN=1 build/adintro_unit_tests --gtest_filter='*Golden*' --gtest_brief=1
git status --short -- tests/golden
