#!/usr/bin/env bash
# Checks the shipped systemd unit with systemd-analyze, pointing it at the binary just built: valid, and
# sandboxed to an exposure of 2.0 or better on systemd's own scale.
#   verify-systemd-unit.sh UNIT_FILE SERVER_BINARY
set -euo pipefail
unit=$1
binary=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed "s|/usr/local/bin/zeroin-server|$binary|" "$unit" >"$work/zeroin-server.service"
# It exits 0 on settings it ignores (an unknown key, a bad value), so any remark counts as a failure.
if ! output=$(systemd-analyze verify "$work/zeroin-server.service" 2>&1) || [ -n "$output" ]; then
    echo "$output" >&2
    echo "systemd-analyze verify: $unit is not clean" >&2
    exit 1
fi
# --threshold is ten times the exposure that systemd-analyze prints.
if ! output=$(systemd-analyze security --offline=true --threshold=20 "$work/zeroin-server.service" 2>&1); then
    echo "$output" | grep -E '✗|exposure' >&2
    echo "systemd-analyze security: $unit is exposed above 2.0" >&2
    exit 1
fi
echo "systemd-analyze: $unit is valid, $(echo "$output" | grep -o 'exposure level.*')"
