#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Jukovant needs; with
# --bench also the programs the benchmarks measure it against, with --fuzz the compiler of the
# fuzz targets, with --desktop-fonts the fonts a desktop usually brings (the tests must not see
# them: CI installs them so that a test that does fails there first). Safe to run again:
# packages that are already installed are skipped, and apt is not touched at all when nothing
# is missing.
# Usage: scripts/install-deps.sh [--bench] [--fuzz] [--desktop-fonts]
set -euo pipefail

packages=(
    # toolchain and test framework
    build-essential cmake ninja-build pkg-config libgtest-dev libgmock-dev
    # libraries the programs link
    libid3-3.8.3-dev zlib1g-dev libogg-dev libvorbis-dev libflac-dev libflac++-dev
    qt6-base-dev libxcb1-dev libmpv-dev libmimalloc-dev
    # tools that make and check test audio; mutagen is the tests' second opinion on tags
    ffmpeg flac vorbis-tools sox python3-mutagen
    # headless and real-window GUI checks; a session bus and a stand-in desktop service on it;
    # playerctl drives the player over MPRIS as a desktop would (scripts/check-mpris.sh)
    xvfb imagemagick xdotool dbus-daemon python3-dbus python3-gi playerctl
    # a sound server of the tests' own whose null sink parec records, to hear how a song
    # starts (SampleCompleteStartTest, scripts/check-play-start.sh)
    pulseaudio pulseaudio-utils
    # fonts the windows draw with, so text looks the same on every machine: DejaVu for Latin,
    # Greek and Cyrillic, Noto CJK for Japanese and Chinese names in the library, Noto Color
    # Emoji for the emoji in titles (the text falls back to it for what the others lack)
    fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji
)
for option in "$@"; do
    case $option in
        # the benchmark peers of ../shared/bench/peers.sh and of bench/: mpd, the mpv program,
        # GNU time (bench/playback records through the PulseAudio server of the base list)
        --bench) packages+=(mpd mpv time) ;;
        # scripts/fuzz.sh builds the libFuzzer targets with clang
        --fuzz) packages+=(clang libclang-rt-14-dev) ;;
        # what a media centre, a music player or a desktop brings: Noto Sans then becomes
        # fontconfig's default sans-serif, Liberation stands for Arial
        --desktop-fonts)
            packages+=(fonts-noto-core fonts-roboto fonts-droid-fallback fonts-liberation2
                fonts-cantarell) ;;
        *) echo "install-deps: unknown option $option" >&2; exit 2 ;;
    esac
done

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
