#!/usr/bin/env bash
# Fails when a source file of ours is not formatted with the project's .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -v '^source/vst2/pluginterfaces/' || true)
if ((${#files[@]})); then
    clang-format --dry-run --Werror "${files[@]}"
fi
echo "clang-format: clean"
