#!/usr/bin/env bash
# Installs the Debian packages listed in scripts/packages.txt that are
# missing (one apt-get update, only when something is missing), then
# configures and builds the engine into build/ (or $BUILD_DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

missing=()
while read -r pkg; do
    pkg="${pkg%%#*}"; pkg="$(echo "$pkg" | xargs)"
    [ -z "$pkg" ] && continue
    if ! dpkg -s "$pkg" >/dev/null 2>&1 || ! dpkg -s "$pkg" 2>/dev/null | grep -q '^Status: install ok installed'; then
        missing+=("$pkg")
    fi
done < "$ROOT/scripts/packages.txt"

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then
        # A minimal system has no sudo: then root has to install them.
        if ! command -v sudo >/dev/null 2>&1; then
            echo "setup: missing packages; as root run:" >&2
            echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        SUDO="sudo"
    fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "${SETUP_NO_BUILD:-0}" = "1" ]; then exit 0; fi
"$ROOT/scripts/build.sh" "$@"
