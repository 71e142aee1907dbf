#!/usr/bin/env bash
# The tests' fonts win over the machine's: with a fontconfig configuration whose default
# sans-serif is another family (as a desktop's fonts make it), fc-match follows it, while the
# tests' own configuration still gives DejaVu Sans, a test program run by hand under it still
# draws with DejaVu Sans (its main points fontconfig at the tests' configuration), and so do the
# Xvfb checks (scripts/xvfb-window.sh does the same).
# Usage: test-fonts-test.sh SOURCE_DIR CONTROLS_TESTS
set -euo pipefail
source_dir=$1 controls_tests=$2
tests_config=$source_dir/tests/fonts/fonts.conf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Another machine: its own configuration, then Noto Sans CJK (a family the tests have too, so
# that the change shows without installing anything) put first for sans-serif.
cat >"$work/machine.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir>/usr/share/fonts</dir>
  <alias binding="strong"><family>sans-serif</family><prefer><family>Noto Sans CJK JP</family></prefer></alias>
</fontconfig>
CONF
family() { FONTCONFIG_FILE=$1 fc-match -f '%{family[0]}' "$2"; }
failures=0
expect() {
    if [[ $2 != "$3" ]]; then
        echo "test-fonts-test: $1: '$2', not '$3'" >&2
        failures=$((failures + 1))
    fi
}
expect "the other machine's sans-serif" "$(family "$work/machine.conf" sans-serif)" \
    "Noto Sans CJK JP"
expect "the tests' sans-serif" "$(family "$tests_config" sans-serif)" "DejaVu Sans"
expect "the tests' serif" "$(family "$tests_config" serif)" "DejaVu Serif"
expect "the tests' monospace" "$(family "$tests_config" monospace)" "DejaVu Sans Mono"
expect "the tests' Japanese" "$(family "$tests_config" sans-serif:lang=ja)" "Noto Sans CJK JP"

# A test program run by hand on the other machine.
if ! FONTCONFIG_FILE=$work/machine.conf QT_QPA_PLATFORM=offscreen \
    "$controls_tests" --gtest_filter='TestFontsTest.*' >"$work/program.log" 2>&1; then
    cat "$work/program.log" >&2
    echo "test-fonts-test: the test program did not draw with the tests' fonts" >&2
    failures=$((failures + 1))
fi

# An Xvfb check started on the other machine.
# shellcheck disable=SC1091
got=$(FONTCONFIG_FILE=$work/machine.conf bash -c \
    'source "$1/scripts/xvfb-window.sh"; trap - ERR; echo "$FONTCONFIG_FILE"' _ "$source_dir")
expect "the Xvfb checks' configuration" "$(realpath "$got")" "$(realpath "$tests_config")"

((failures == 0)) && echo "test-fonts-test: the tests' fonts win"
exit $((failures > 0))
