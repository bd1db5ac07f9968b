#!/usr/bin/env bash
# Fails when a tracked C or C++ file differs from what clang-format makes
# of it with the project's .clang-format. Skips (77) outside a git checkout
# or without clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || exit 77
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || exit 77
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
