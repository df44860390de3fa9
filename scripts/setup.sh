#!/usr/bin/env bash
# Installs the Debian 12 packages Hullmark needs to build, run and test. Idempotent: does
# nothing when everything is present. Sourced by run.sh and test.sh.
set -euo pipefail

hullmark_packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-svg-dev libgl-dev
    libboost-json1.81-dev libzip-dev libsodium-dev libxlsxwriter-dev
    fonts-noto-core
    libbenchmark-dev
)
# fonts-wqy-zenhei: Chinese, Japanese and Korean outlines that the PDF report embeds as text.
# desktop-file-utils and appstream: the validators of the menu entry and the AppStream metadata.
hullmark_test_packages=(clang poppler-utils qpdf python3 python3-docx python3-openpyxl fonts-wqy-zenhei
    desktop-file-utils appstream)

hullmark_install() {
    local missing=()
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
