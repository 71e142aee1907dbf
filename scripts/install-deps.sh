#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Jukovant needs.
# Safe to run again: packages that are already installed are skipped, and apt is
# not touched at all when nothing is missing.
set -euo pipefail

packages=(
    # toolchain and test frameworks
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    # libraries the programs link
    libid3-3.8.3-dev zlib1g-dev libogg-dev libvorbis-dev libflac-dev libflac++-dev
    qt6-base-dev libxcb1-dev libmpv-dev libjack-jackd2-dev
    # tools that make and check test audio
    ffmpeg flac vorbis-tools sox
    # headless and real-window GUI checks; a session bus and a stand-in desktop service on it;
    # playerctl drives the player over MPRIS as a desktop would (scripts/check-mpris.sh)
    xvfb imagemagick xdotool dbus-daemon python3-dbus python3-gi playerctl
    # fonts the windows draw with, so text looks the same on every machine: DejaVu for Latin,
    # Greek and Cyrillic, Noto CJK for Japanese and Chinese names in the library, Noto Color
    # Emoji for the emoji in titles (the text falls back to it for what the others lack)
    fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji
    # benchmark peers of ../shared/bench/peers.sh and its library generator; the mpv program
    # and a PulseAudio server whose null sink bench/playback records
    mpd python3-mutagen time mpv pulseaudio pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: all ${#packages[@]} packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
