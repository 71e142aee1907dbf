#!/usr/bin/env bash
# The About box's puzzle played from outside on an Xvfb server of its own: the about box opens
# from the menu button's menu, its hidden button (top left) opens the puzzle, the presses the
# solver prints for the board's cells are made through XTest, and "Congratulations" appears.
# Screenshots land in the work folder.
# Usage: scripts/check-about-puzzle.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-about-puzzle
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 10
xvfb_rebuild
xvfb_start
start_app out

menu_button
press "$window" a
about=$(appears 'about')
shot about
click_at "$about" 10 10
puzzle=$(appears 'puzzle' "$about")
shot puzzle
eval "$(xdotool getwindowgeometry --shell "$puzzle")"
"$python" scripts/solve-blackout.py "$X" "$Y" >"$work/moves.txt" || fail "the solver failed"
# The presses go to the display in two runs (the program takes them in order), with a picture
# between them.
head -40 "$work/moves.txt" | xtest "$puzzle" play
shot puzzle-playing
tail -n +41 "$work/moves.txt" | xtest "$puzzle" play
# The box that follows the black block's slide out of the board.
box=$(appears 'congratulations' "$puzzle")
shot congratulations
title=$(xdotool getwindowname "$box" 2>/dev/null || true)
[[ $title == *Congratulations* ]] ||
    fail "the box after $(wc -l <"$work/moves.txt") moves is \"$title\" (see $work/congratulations.png)"
echo "$name: the puzzle solved in $(wc -l <"$work/moves.txt") presses (screenshots in $work)"
