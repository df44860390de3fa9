#!/usr/bin/env bash
# Runs a validator over an installed file: "validate.sh TOOL ARGS...". A missing tool skips
# (status 77) unless HULLMARK_REQUIRE_TOOLS=1, as test.sh sets.
set -euo pipefail
tool=$1
shift
if ! command -v "$tool" >/dev/null; then
    if [ "${HULLMARK_REQUIRE_TOOLS:-}" = 1 ]; then
        echo "$tool is not installed" >&2
        exit 1
    fi
    echo "$tool is not installed: skipped"
    exit 77
fi
exec "$tool" "$@"
