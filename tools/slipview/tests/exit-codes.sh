#!/bin/sh
# Runs slipview on wrong command lines and bad inputs and checks each exit code and message.
set -u
sv=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

check() {  # expected-code message-pattern command...
    want=$1; pattern=$2; shift 2
    "$@" >"$tmp/out" 2>"$tmp/err"; got=$?
    if [ "$got" != "$want" ] || { [ -n "$pattern" ] && ! grep -q -- "$pattern" "$tmp/out" "$tmp/err"; }; then
        echo "FAIL: $* -> exit $got (want $want), output:"; cat "$tmp/out" "$tmp/err"; fail=1
    fi
}

printf '\033!\001AB\r\n' >"$tmp/slip.bin"
: >"$tmp/empty.bin"
head -c 16777217 /dev/zero >"$tmp/big.bin"

check 0 "text \"AB\"" "$sv" "$tmp/slip.bin"
check 0 "text \"AB\"" sh -c "\"$sv\" - <\"$tmp/slip.bin\""
check 0 "" "$sv" --transcript "$tmp/empty.bin"
check 0 "" "$sv" --png "$tmp/out.png" "$tmp/empty.bin"
[ -s "$tmp/out.png" ] || { echo "FAIL: no picture of the empty slip"; fail=1; }
check 1 "unknown option --bogus" "$sv" --bogus
check 1 "usage: slipview" "$sv" a b
check 2 "cannot open" "$sv" "$tmp/missing.bin"
check 2 "more than 16777216 bytes" "$sv" "$tmp/big.bin"
check 3 "cannot write" "$sv" --png "$tmp/no-dir/out.png" "$tmp/slip.bin"
exit $fail
