#!/usr/bin/env bash
# Checks that the C++ files changed since the style was last set (the last commit that
# touched .clang-format), committed or not, are as clang-format writes them. Outside a
# git checkout every C++ file is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check_format: clang-format is not installed" >&2; exit 1; }
cxx=('*.cpp' '*.h')
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && base=$(git log -1 --format=%H -- .clang-format) && [ -n "$base" ]; then
    mapfile -t files < <({ git diff --name-only --diff-filter=ACMR "$base" -- "${cxx[@]}";
                           git ls-files --others --exclude-standard -- "${cxx[@]}"; } | sort -u)
else
    mapfile -t files < <(find app db report tests tools uExport URelHorario widgets -name '*.cpp' -o -name '*.h' | sort)
fi
if [ "${#files[@]}" -eq 0 ]; then
    echo "check_format: no C++ file changed since the style was set"
    exit 0
fi
clang-format --dry-run --Werror "${files[@]}"
echo "check_format: ${#files[@]} files as clang-format writes them"
