#!/bin/sh
# Runs tools/git-hooks/commit-msg on messages it must take and messages it must refuse, in a
# throw-away repository (a merge in progress there for the merge cases).
#   commit_msg.sh HOOK
set -eu
hook=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git init -q "$work/repo"
cd "$work/repo"
failures=0
# expect accept|refuse NAME MESSAGE
expect() {
    printf '%s' "$3" >"$work/message"
    if "$hook" "$work/message" 2>"$work/err"; then got=accept; else got=refuse; fi
    if [ "$got" != "$1" ]; then
        echo "FAIL: $2: expected $1, got $got"; cat "$work/err"
        failures=$((failures + 1))
    fi
}
s72=$(printf '%072d' 0 | tr 0 a)
# 72 characters, 80 bytes: characters count, not bytes.
u72=$(printf '%064d' 0 | tr 0 a)çãéíóúâê

expect accept "subject, blank, body" "Strip the program

Debian expects a stripped binary.
"
expect accept "72 characters" "$s72

why"
expect accept "72 characters with accents" "$u72

why"
expect accept "comments and scissors left out" "Strip the program

Why.
# Please enter the commit message
# ------------------------ >8 ------------------------
diff --git a/x b/x
"
expect accept "leading blank lines" "

Strip the program

Why."
expect accept "a merge by its subject" "Merge branch 'package'"
expect refuse "73 characters" "${s72}a

why"
expect refuse "no blank second line" "Strip the program
Debian expects it."
expect refuse "no body" "Strip the program"
expect refuse "blank body" "Strip the program

   
"
expect refuse "only comments" "# nothing"
expect refuse "body only below the scissors" "Strip the program

# ------------------------ >8 ------------------------
diff --git a/x b/x
"
git -c user.name=test -c user.email=test@example.org commit -q --allow-empty -m base
git rev-parse HEAD >"$(git rev-parse --git-path MERGE_HEAD)"
expect accept "a merge in progress" "Bring the package branch in"
[ "$failures" -eq 0 ] || exit 1
echo "commit-msg: all cases passed"
