# Sourced by the scripts that drive the main window from outside: a work folder of its own
# (configuration, data, home, temporary files), a generated library built by `jukovant
# rebuild`, an Xvfb server of its own, an emulated Irman where a script needs one, and the
# helpers that find the window, its lists and its dialogs. The caller sets `name` (named in
# failures), then calls xvfb_setup with the jukovant binary, the work folder, the number of
# songs and the registry lines to start with, and xvfb_rebuild and xvfb_start when it is ready.
# Processes the caller starts itself go in `extra_pids` so that the exit ends them too.
# xdotool, import (ImageMagick), Xvfb and ffmpeg must be installed.
#
# A busy machine with few processors may take a while to give each new process its turn, so
# the helpers start few: the waits below pause inside the shell, the test control is written
# without one, and what the log says is read by a single grep.

# How long any wait lasts before it counts as a fault: far longer than a loaded machine needs,
# so that only a real fault reaches it. Nothing here sleeps for a fixed time to let the program
# catch up: every step waits for what it needs to see.
wait_seconds=${JV_WAIT_SECONDS:-60}

# The windows draw with the tests' own fonts (tests/fonts/fonts.conf), as every test does, so
# that a desktop's fonts installed on the machine move no text and no row.
FONTCONFIG_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/fonts/fonts.conf
export FONTCONFIG_FILE

# The system's Python, which the checks need (with python3-dbus and python3-gi): a python3 found
# first on PATH may be a version manager's shim, which takes seconds to pick one at each call.
python=/usr/bin/python3

# Fixtures that many runs make alike (generated libraries, songs of a given length) are made
# once and kept beside the program that the checks drive, in the build tree; each run gets a
# copy of its own.
fixture_cache() { echo "${JV_FIXTURE_CACHE:-$(dirname "$jukovant")/../xvfb-fixtures}"; }

# A failure once the server runs leaves what the screen showed in failed.png; the end of the
# program's own output and of its log come with it, so that a crash says what it said.
fail() {
    trap - ERR
    [[ -n "${xvfb_display:-}" ]] && { import -window root "$work/failed.png" 2>/dev/null || true; }
    echo "$name: $*" >&2
    # A failure inside $(...) is told once: the caller's own line then fails too.
    if [[ -n ${work:-} && ! -e $work/failure.told ]]; then
        : >"$work/failure.told"
        if [[ -n ${app_output:-} && -s $app_output ]]; then
            echo "$name: the end of the program's output ($app_output):" >&2
            tail -n 20 "$app_output" >&2
        fi
        if [[ -n ${log:-} && -s $log ]]; then
            echo "$name: the end of the program's log ($log):" >&2
            tail -n 30 "$log" >&2
        fi
        # (An ended server stays a zombie until it is waited for: kill -0 alone would pass.)
        if [[ -n ${xvfb_pid:-} ]] &&
            { ! kill -0 "$xvfb_pid" 2>/dev/null || [[ $(ps -o stat= -p "$xvfb_pid") == Z* ]]; }; then
            echo "$name: the Xvfb server had ended; its output ($work/xvfb.log):" >&2
            tail -n 20 "$work/xvfb.log" >&2
        elif [[ -n ${xvfb_display:-} ]] && ! display_answers; then
            echo "$name: the Xvfb server on $xvfb_display runs but does not answer:" >&2
            ls -l "/tmp/.X11-unix/X${xvfb_display#:}" >&2 2>&1 || true
            tail -n 20 "$work/xvfb.log" >&2
        fi
        app_stacks
    fi
    exit 1
}
# app_stacks: where each thread of the program, if it still runs, stands (when gdb is at hand):
# a program that stopped answering says where it waits.
app_stacks() {
    [[ -n ${app:-} ]] && kill -0 "$app" 2>/dev/null && command -v gdb >/dev/null || return 0
    echo "$name: the program's threads:" >&2
    timeout 60 gdb -p "$app" -batch -nx -ex 'thread apply all bt 12' 2>/dev/null |
        grep -E '^(Thread|#)' >&2 || true
}
# Any command that fails outside a condition ends the check through fail, with its line: a
# check never stops without saying where and what the program said.
set -E
on_error() {
    local status=$1 line=$2 command=$3
    # In a subshell ($(...)) only the status goes back: the caller's line reports it.
    [[ $BASHPID == "$$" ]] || exit "$status"
    fail "line $line: '$command' failed with status $status"
}
trap 'on_error $? $LINENO "$BASH_COMMAND"' ERR

# xvfb_setup [--no-folders] JUKOVANT WORK SONGS [REGISTRY_LINES]
# The single-instance lock files live in the work folder, so that another jukovant on the
# machine (a person's, or another check) is not taken for the first instance. With
# --no-folders the songs are made but the data folder names no music folder.
xvfb_setup() {
    local folders=yes
    [[ $1 == --no-folders ]] && { folders=; shift; }
    jukovant=$(realpath "$1")
    jvtag=$(realpath "$(dirname "$jukovant")/../tagtool/jvtag")
    work=${2:-$(mktemp -d)}
    mkdir -p "$work"
    work=$(realpath "$work")
    rm -f "$work/failure.told"
    export JUKOVANT_CONFIG_DIR="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
    mkdir -p "$work/tmp" "$work/runtime" "$HOME"
    chmod 700 "$work/runtime"
    export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    data="$XDG_DATA_HOME/jukovant"
    log="$data/Jukovant.log"
    registry="$JUKOVANT_CONFIG_DIR/registry"
    app='' xvfb_pid='' xvfb_display='' emulator_pid='' extra_pids=${extra_pids:-}
    trap xvfb_cleanup EXIT
    local with_data=()
    [[ -n $folders ]] && with_data=(--data "$data")
    "$python" scripts/make-library.py "$3" "$work/music" "${with_data[@]}" --formats mp3 --jobs 2 \
        --cache "$(fixture_cache)" >"$work/make.log" 2>&1 ||
        fail "make-library failed: $(tail -3 "$work/make.log")"
    mkdir -p "$JUKOVANT_CONFIG_DIR" "$data"
    mkfifo "$work/control.fifo"
    pause_setup
    export JUKOVANT_TEST_CONTROL="$work/control.fifo"
    # Held open for reading and writing, as the program holds it: a line written never waits
    # for a reader, and waits in the FIFO until the program reads it.
    exec {control_fd}<>"$work/control.fifo"
    unset JUKOVANT_TEST_CLOCK
    printf 'REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant]\n"AudioOutput"="null"\n"Logging"=dword:00000001\n%b' \
        "${4:-}" >"$registry"
}

xvfb_rebuild() { "$jukovant" rebuild >"$work/rebuild.log" 2>&1 || fail "rebuild failed"; }

# sine_song SECONDS FILE [FFMPEG_OPTION...]: FILE becomes an MP3 of a 440 Hz tone (8 kHz mono,
# 8 kbit/s) that lasts SECONDS, with the options (tags) given. The tone is encoded once for each
# length and kept with the fixtures; each song is a copy of its frames with tags of its own.
sine_song() {
    local seconds=$1 file=$2 cache kept made
    shift 2
    cache=$(fixture_cache)
    kept="$cache/sine-$seconds.mp3"
    if [[ ! -s $kept ]]; then
        mkdir -p "$cache"
        made=$(mktemp "$cache/making-XXXXXX.mp3")
        ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=$seconds" \
            -ac 1 -ar 8000 -c:a libmp3lame -b:a 8k -map_metadata -1 -fflags +bitexact "$made" ||
            fail "could not make a tone of $seconds s"
        mv -f "$made" "$kept"
    fi
    ffmpeg -nostdin -loglevel error -y -i "$kept" "$@" -map 0:a -c copy -id3v2_version 3 "$file" ||
        fail "could not make $file"
}

# The screen is 1280x1024 unless JV_SCREEN names another size (WIDTHxHEIGHTxDEPTH).
xvfb_start() {
    pause_setup
    mkfifo "$work/display.fifo"
    Xvfb -displayfd 5 -screen 0 "${JV_SCREEN:-1280x1024x24}" -br -nolisten tcp 5>"$work/display.fifo" \
        2>"$work/xvfb.log" &
    xvfb_pid=$!
    read -r -t "$wait_seconds" number <"$work/display.fifo" || fail "Xvfb did not start"
    export DISPLAY=":$number"
    xvfb_display=$DISPLAY
    expect "the Xvfb server on $DISPLAY does not answer" display_answers
}
display_answers() { xdotool getdisplaygeometry >/dev/null 2>&1; }

xvfb_cleanup() {
    [[ -n $emulator_pid ]] && { exec 6>&- 2>/dev/null || true; }
    for pid in $extra_pids $app $emulator_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
}

# emulator_start EMULATOR [IRMAN_LINES]: the Irman emulator on a pseudo-terminal of its own,
# which it names on its first line ($port); the registry's Irman key gets that port and the
# lines. `send HEX` has the emulator send those bytes.
emulator_start() {
    mkfifo "$work/emulator.in" "$work/emulator.out"
    "$1" <"$work/emulator.in" >"$work/emulator.out" 2>"$work/emulator.err" &
    emulator_pid=$!
    exec 6>"$work/emulator.in"
    read -r -t "$wait_seconds" port <"$work/emulator.out" || fail "the emulator named no port"
    printf '\n[HKEY_LOCAL_MACHINE\\Software\\Jukovant\\Irman]\n"Port"="%s"\n%b' "$port" "${2:-}" \
        >>"$registry"
}
send() { echo "$1" >&6; }

# Starts the program (output in $work/$1.log); start_app also waits for its main window.
launch_app() {
    echo 0 >"$work/control.count"
    run_mark=$(grep -ac '' "$log" 2>/dev/null || echo 0)
    app_name=$1
    app_output="$work/$1.log"
    "$jukovant" >"$app_output" 2>&1 &
    app=$!
}
start_app() {
    launch_app "$1"
    find_window
}

# Asks the program to end through its exit button and waits for it; its status in app_status.
exit_app() {
    click_at "$window" $(($(place exit 1) + 10)) $(($(place exit 2) + 10))
    timeout "$wait_seconds" tail --pid="$app" -f /dev/null || fail "still running after the exit button"
    app_status=0
    wait "$app" || app_status=$?
    app=
}

# pause SECONDS: the time between two looks of a wait, spent in the shell (read on a FIFO that
# nothing writes to) rather than in a sleep process of its own.
# (Before the work folder has it, sleep does.)
pause() {
    if [[ -n ${pause_fd:-} ]]; then
        read -r -t "$1" -u "$pause_fd" || true
    else
        sleep "$1"
    fi
}
pause_setup() {
    [[ -z ${pause_fd:-} ]] || return 0
    [[ -p $work/pause.fifo ]] || mkfifo "$work/pause.fifo"
    exec {pause_fd}<>"$work/pause.fifo"
}
# until_true CMD...: 0 as soon as CMD succeeds, 1 when the wait runs out.
# Most waits end within a moment: it looks often at first. A look that takes long (a
# screenshot measured, a program asked) is followed by a pause as long as it took, up to a
# second: on a machine of few processors the looks then take at most about half of one from
# the program they wait for, and a busy machine, on which each look takes longer, is looked at
# less often.
until_true() {
    local end=$((SECONDS + wait_seconds)) tries=0 began took least seconds
    while :; do
        began=${EPOCHREALTIME//[!0-9]/}
        "$@" && return 0
        ((SECONDS < end)) || return 1
        took=$((${EPOCHREALTIME//[!0-9]/} - began))
        if ((tries++ < 20)); then least=20000; else least=100000; fi
        ((took > least)) || took=$least
        ((took < 1000000)) || took=1000000
        printf -v seconds '%d.%06d' $((took / 1000000)) $((took % 1000000))
        pause "$seconds"
    done
}
# expect WHAT CMD...: until_true, or a failure that names WHAT.
expect() {
    local what=$1
    shift
    until_true "$@" || fail "$what"
}

# wait_log PATTERN: 0 once any line of the program's log matches, 1 when the wait runs out.
wait_log() { until_true grep -aqs -- "$1" "$log"; }
# mark_log remembers how long the log is; logged PATTERN is 0 when a later line matches, and
# expect_log PATTERN WHAT waits for one.
mark_log() { log_mark=$(grep -ac '' "$log" 2>/dev/null || echo 0); }
# since_mark MARK PATTERN: 0 when a line after the first MARK lines of the log matches: the
# last matching line is numbered past MARK. One grep, no pipe: a reader that stopped at the
# match would leave the writer before it in a closed pipe, and under pipefail its SIGPIPE
# would make a match read as none.
since_mark() {
    local found
    found=$(grep -an -- "$2" "$log" 2>/dev/null) || return 1
    found=${found##*$'\n'}
    ((${found%%:*} > $1))
}
logged() { since_mark "$log_mark" "$1"; }
expect_log() { expect "$2" logged "$1"; }
# key_runs KEY HANDLER: presses KEY in the main window and waits until the program's HANDLER
# has run to its end.
key_runs() {
    mark_log
    press "$window" "$1"
    expect_log "$2 end" "$1 did not run $2"
}

# The program's test control, a FIFO made by xvfb_setup that the program reads lines from:
# `caught_up` returns once the program has handled every key, click and motion sent so far, and
# what they posted; `clock_step MS` (after `manual_clock`, before the program starts) moves its
# clock on, which otherwise stands still. The program counts the lines of each run from 1.
# The count of lines sent lives in a file, so that a line sent from a subshell ($(appears ...))
# is counted for the lines after it. Each line is answered before the next step, so that none
# is left in the FIFO for a later run.
control() {
    local count
    read -r count <"$work/control.count"
    count=$((count + 1))
    echo "$count" >"$work/control.count"
    printf '%s\n' "$1" >&"$control_fd"
    expect "the program did not answer '$1'" answered "TestControl: $count $2"
}
answered() { since_mark "$run_mark" "$1"; }
caught_up() { control sync synced; }
# focus_name: the control that holds the keyboard focus in the program, as its test control
# names it: "QPushButton 'OK'" (a button's text, else the control's object name).
focus_name() {
    local count line
    control focus focus=
    read -r count <"$work/control.count"
    # The answer just awaited is the last line with this number: earlier runs come before it.
    line=$(grep -a "TestControl: $count focus=" "$log")
    line=${line##*$'\n'}
    line=${line%$'\r'}
    echo "${line#*"TestControl: $count focus="}"
}
manual_clock() {
    export JUKOVANT_TEST_CLOCK=manual
    clock_now=0
}
clock_step() {
    clock_now=$((clock_now + $1))
    control "step $1" "now=$clock_now"
}

# A picture of the whole screen once the program has handled what was sent to it. Checks that
# compare pictures take them again until they see what they wait for.
shot() {
    caught_up
    import -window root "$work/$1.png"
}
# The main window: the one named Jukovant that is not the 500 x 250 splash, once it has the
# focus and its controls are laid out for its size (the program logs each layout).
# The window can be made again while the program starts (a skin's frame flags), so a window
# that is gone before it takes the focus is looked for again.
find_window() {
    for _ in 1 2 3; do
        find_window_once
        until_true focus_or_gone "$window"
        has_focus "$window" && until_true laid_out && return 0
    done
    fail "the main window did not take the focus"
}
focus_or_gone() { focus_taken "$1" || ! shown "$1"; }
laid_out() {
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || return 1
    [[ "$(places)" == *" window=$WIDTH,$HEIGHT"* ]]
}
# One xdotool finds the windows and reads their sizes; when a window goes between the two (the
# splash), it fails and the next look sees the windows as they are then.
one_main_window() {
    local found line id='' width='' count=0
    window=
    found=$(xdotool search --onlyvisible --name '^Jukovant$' getwindowgeometry --shell %@ \
        2>/dev/null) || return 1
    while read -r line; do
        case $line in
            WINDOW=*) id=${line#WINDOW=} count=$((count + 1)) ;;
            WIDTH=*) width=${line#WIDTH=} ;;
            HEIGHT=*) [[ "${width}x${line#HEIGHT=}" != 500x250 ]] && window=$id ;;
        esac
    done <<<"$found"
    [[ -n "$window" && $count -eq 1 ]]
}
# A program that ends before its window shows is told at once, with its status. On a busy
# machine with few processors the X server now and then refuses a new client's connection
# while it answers others (seen twice in a run pinned to two processors: "qt.qpa.xcb: could
# not connect to display"); a start that ends so while the server answers is tried again, at
# most three times, and said on standard error.
find_window_once() {
    local refused=0
    for (( ; ; )); do
        until_true main_window_or_ended || fail "no main window"
        [[ -n $window ]] && return 0
        app_status=0
        wait "$app" || app_status=$?
        app=
        if grep -aqs "could not connect to display" "$app_output" && display_answers &&
            ((refused++ < 3)); then
            echo "$name: the X server on $DISPLAY refused the program's connection;" \
                "it is started again" >&2
            mv "$app_output" "$app_output.refused-$refused"
            launch_app "$app_name"
            continue
        fi
        fail "the program ended with status $app_status before its main window showed"
    done
}
main_window_or_ended() { one_main_window || { window= && ! kill -0 "$app" 2>/dev/null; }; }
# The places of the last layout into places_line; places prints them.
read_places() {
    local all
    all=$(grep -a "places:" "$log" 2>/dev/null) || all=
    places_line=${all##*$'\n'}
}
places() {
    read_places
    echo "$places_line"
}
# place LIST N: the Nth of the list's x, y, width and height in window coordinates.
place() {
    read_places
    if [[ $places_line =~ \ $1=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+) ]]; then
        echo "${BASH_REMATCH[$2]}"
    fi
}
row_height() {
    read_places
    if [[ $places_line =~ \ row=([0-9]+) ]]; then echo "${BASH_REMATCH[1]}"; fi
}
entries() { grep -vc '^#' "$1" 2>/dev/null || true; }
# reg_dword NAME: the value the program stored under NAME, in decimal; "" when there is none.
reg_dword() {
    local hex
    hex=$(sed -n "s/^\"$1\"=dword:\([0-9a-f]*\).*/\1/p" "$registry" | tail -1)
    [[ -n $hex ]] && echo $((16#$hex))
}
# reg_string NAME: the text the program stored under NAME.
reg_string() { sed -n "s/^\"$1\"=\"\(.*\)\".*/\1/p" "$registry" | tail -1; }
# Every key, text and click goes to a window that is shown and holds the keyboard focus, through
# press, type_in and click_at: a key sent before its box has the focus is lost on a busy machine.
#
# The window that has the focus, and a window's name for messages.
focused() { xdotool getwindowfocus -f 2>/dev/null || true; }
window_name() { xdotool getwindowname "$1" 2>/dev/null || echo "window $1"; }
shown() {
    local visible
    visible=$(xdotool search --onlyvisible --name '' 2>/dev/null) || return 1
    [[ $'\n'$visible$'\n' == *$'\n'"$1"$'\n'* ]]
}
has_focus() { [[ -n $1 && "$(focused)" == "$1" ]] && shown "$1"; }
# focus_on WINDOW: returns once WINDOW is shown and holds the focus. A shown window without it
# is given it: no window manager runs here to hand it back when a box in front of it closes.
focus_on() {
    until_true focus_taken "$1" ||
        fail "$(window_name "$1") never held the focus (it is on $(window_name "$(focused)"))"
}
focus_taken() {
    has_focus "$1" && return 0
    shown "$1" && xdotool windowfocus "$1" 2>/dev/null
    return 1
}
# press WINDOW KEY...: the keys, once WINDOW holds the focus.
press() {
    local target=$1
    shift
    focus_on "$target"
    xdotool key "$@"
}
# type_in WINDOW TEXT: the text, typed a key at a time, once WINDOW holds the focus.
type_in() {
    focus_on "$1"
    xdotool type --delay 30 "$2"
}
# hover_at WINDOW X Y: the pointer to a point of WINDOW (its own coordinates), no button.
hover_at() {
    focus_on "$1"
    local X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3))
}
# drag_at WINDOW X Y TO_X TO_Y: the left button pressed at one point of WINDOW (its own
# coordinates), moved by way of the half-way point, and let go at the other.
drag_at() {
    focus_on "$1"
    local X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + $2)) $((Y + $3)) mousedown 1 \
        mousemove $((X + ($2 + $4) / 2)) $((Y + ($3 + $5) / 2)) \
        mousemove $((X + $4)) $((Y + $5)) mouseup 1
}
# xtest WINDOW ARGUMENT...: scripts/xtest-input.py (presses that reach the server in one write),
# once WINDOW holds the focus.
xtest() {
    focus_on "$1"
    shift
    "$python" scripts/xtest-input.py "$@"
}
# click_at WINDOW X Y [BUTTON]: a click (button 1 unless named) at a point of WINDOW, in its own
# coordinates; a negative X counts from its right edge.
click_at() {
    focus_on "$1"
    local X Y WIDTH HEIGHT SCREEN x=$2
    eval "$(xdotool getwindowgeometry --shell "$1")"
    ((x < 0)) && x=$((WIDTH + x))
    xdotool mousemove $((X + x)) $((Y + $3)) click "${4:-1}"
}
# The id of the dialog that took the focus from the main window (and from $2 when given), once
# the program has handled what it did on showing it and the dialog still holds the focus; what
# is named in a failure. A box that is going (the scan's progress giving way to its summary) is
# not taken for the one that comes.
appears() {
    local dialog
    for _ in 1 2 3 4 5; do
        until_true dialog_focused "${2:-}" || fail "no $1 dialog"
        dialog=$(focused)
        caught_up
        has_focus "$dialog" && { echo "$dialog"; return 0; }
    done
    fail "no $1 dialog kept the focus"
}
dialog_focused() {
    local active
    active=$(focused)
    [[ -n "$active" && "$active" != "$window" && "$active" != "$1" ]] && shown "$active"
}
# The dialog $2 is no longer shown.
gone() { until_true not_shown "$2" || fail "the $1 dialog did not close"; }
not_shown() { ! shown "$1"; }
# The pop-up menus shown now: windows of the program without a title of their own, which Qt
# names after the program in lower case.
# One xdotool names them all; when a window goes between its search and its naming, each is
# asked on its own.
popups() {
    local n=0 w names
    if names=$(xdotool search --onlyvisible --classname '^jukovant$' getwindowname %@ \
        2>/dev/null); then
        while read -r w; do [[ $w == jukovant ]] && n=$((n + 1)); done <<<"$names"
        echo "$n"
        return 0
    fi
    for w in $(xdotool search --onlyvisible --classname '^jukovant$' 2>/dev/null); do
        [[ $(xdotool getwindowname "$w" 2>/dev/null) == jukovant ]] && n=$((n + 1))
    done
    echo "$n"
}
more_popups() { [[ $(popups) -gt $1 ]]; }
fewer_popups() { [[ $(popups) -lt $1 ]]; }
# menu_opened WHAT BEFORE: waits for one more pop-up menu than BEFORE, then until the program
# has handled its showing: a menu is on the screen a moment before it takes the keyboard, and
# keys sent in that moment go to the window under it.
menu_opened() {
    expect "$1" more_popups "$2"
    caught_up
}
# submenu KEY...: keys to the main window that open one more pop-up menu, waited for.
submenu() {
    local before
    before=$(popups)
    press "$window" "$@"
    menu_opened "$* opened no menu" "$before"
}
menu_button() {
    local before
    before=$(popups)
    click_at "$window" $(($(place menu 1) + 5)) $(($(place menu 2) + 5))
    menu_opened "the menu button opened no menu" "$before"
}
# context LIST ROW KEY...: the context menu of a row of a list (a right-click), then the keys
# that pick its item.
context() {
    local list=$1 row=$2 before
    shift 2
    before=$(popups)
    click_row "$list" "$row" 3
    menu_opened "no context menu on the $list" "$before"
    press "$window" "$@"
}
# row_place LIST ROW [INSET]: the point of the row (from 0) in window coordinates, INSET (20 by
# default) in from the list's left edge; row_point the same point on the screen.
row_place() {
    echo $(($(place "$1" 1) + ${3:-20})) $(($(place "$1" 2) + $2 * $(row_height) + $(row_height) / 2))
}
row_point() {
    local X Y WIDTH HEIGHT SCREEN x y
    eval "$(xdotool getwindowgeometry --shell "$window")"
    read -r x y <<<"$(row_place "$@")"
    echo $((X + x)) $((Y + y))
}
# click_row LIST ROW [BUTTON]: a click on the row, 30 pixels in.
click_row() {
    local x y
    read -r x y <<<"$(row_place "$1" "$2" 30)"
    click_at "$window" "$x" "$y" "${3:-1}"
}
# double_click X Y: a double-click at a point of the main window in its own coordinates. Both
# clicks reach the server in one write, so that it stamps them one moment apart however long
# this machine makes a process wait.
double_click() {
    local X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xtest "$window" click $((X + $1)) $((Y + $2)) 2
}
# queue_first_song PATTERN [DY]: double-clicks the first song (DY below its row's middle) and
# waits until the "Last" playlist holds a line with PATTERN.
queue_first_song() {
    local x y
    read -r x y <<<"$(row_place songs 0 30)"
    double_click "$x" $((y + ${2:-0}))
    expect "the double-click queued nothing" grep -aqs -- "$1" "$data/playlists/Last.m3u"
}

# search_library TEXT FOUND: searches the library for TEXT from the search row (Ctrl+F) and
# waits until the program says it found FOUND ("3 songs", "1 song").
search_library() {
    press "$window" ctrl+f
    caught_up
    type_in "$window" "$1"
    press "$window" Return
    caught_up
    wait_log "search: $2 found with '$1' " || fail "the search for '$1' did not find $2"
}

# The settings sheet, from the menu button's menu; its id in $sheet.
open_settings() {
    menu_button
    press "$window" s
    sheet=$(appears settings)
}
# sheet_click X Y: a click inside the settings sheet; a negative X counts from its right edge.
sheet_click() {
    click_at "$sheet" "$1" "$2"
    caught_up
}

# choose_folder CHOOSER FOLDER: picks FOLDER in the folder chooser with the keyboard alone.
# Alt+F is the path field; Tab gives the keys to the tree, Home picks its first row ("/");
# Right opens a folder, typing a name moves to it and picks it.
choose_folder() {
    local part parts
    press "$1" alt+f Tab Home
    caught_up
    IFS=/ read -r -a parts <<<"${2#/}"
    for part in "${parts[@]}"; do
        press "$1" Right
        # The tree's keyboard search (Qt's) takes keys that come further apart than its
        # interval, 400 ms, for the start of a new name, and the letters of one name closer
        # together as one: the name goes out in one write, and a new one only after at least
        # the interval (a lower bound, which a busy machine only lengthens).
        pause 0.5
        xtest "$1" type "${part,,}"
        caught_up
    done
}

# close_scan_summary: waits for the box that sums up a scan, keeps a shot of it (scan-summary),
# closes it with Enter and finds the main window again.
close_scan_summary() {
    local summary
    summary_shown() { xdotool search --onlyvisible --name 'Search Results$' >/dev/null 2>&1; }
    expect "no scan summary" summary_shown
    summary=$(xdotool search --onlyvisible --name 'Search Results$' | head -1)
    focus_on "$summary"
    shot scan-summary
    press "$summary" Return
    gone 'scan summary' "$summary"
    find_window
}

# The colour of one pixel of the screen, as "r,g,b".
pixel() {
    import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -1
}
# colours LIST...: how many colours the rows of each list (from its second row on) show, a line
# each: one or two when empty, many once text is drawn. One picture of the screen serves all.
colours() {
    local X Y WIDTH HEIGHT SCREEN row list x y crops=()
    eval "$(xdotool getwindowgeometry --shell "$window")"
    read_places
    [[ $places_line =~ \ row=([0-9]+) ]] || return 1
    row=${BASH_REMATCH[1]}
    for list in "$@"; do
        [[ $places_line =~ \ $list=(-?[0-9]+),(-?[0-9]+),(-?[0-9]+),(-?[0-9]+) ]] || return 1
        x=$((X + BASH_REMATCH[1] + 5)) y=$((Y + BASH_REMATCH[2] + row))
        crops+=("(" mpr:screen -crop "$((BASH_REMATCH[3] - 10))x$((row * 3))+$x+$y" +repage ")")
    done
    import -window root miff:- |
        convert miff:- -write mpr:screen +delete "${crops[@]}" -format '%k\n' info:
}
# The four lists show rows (lists_filled) or none (lists_empty, which names the first that does).
list_names=(genres artists albums songs)
list_colours() {
    mapfile -t list_counts < <(colours "${list_names[@]}")
    ((${#list_counts[@]} == ${#list_names[@]}))
}
lists_filled() {
    local n
    list_colours || return 1
    for n in "${list_counts[@]}"; do ((n > 2)) || return 1; done
}
lists_empty() {
    local i
    list_colours || fail "the lists' colours could not be counted"
    for i in "${!list_names[@]}"; do
        ((list_counts[i] <= 2)) || fail "the ${list_names[i]} list shows something $1"
    done
}

# ink PICTURE X Y WIDTH HEIGHT [first|extent]: in that part of the screenshot, the pixels that
# stand out from its commonest colour are ink. "first" (the default) prints the height of the
# first glyph from the left (the columns of ink up to the first column without); "extent"
# prints the width from the first to the last column of ink. 0 when there is no ink.
# inks PICTURE "X Y WIDTH HEIGHT first|extent"...: the same for several parts of one picture,
# printed on one line, with one convert and one Python for them all. ink_contrast (90 unless
# set) is how far from the commonest grey a pixel must stand to count as ink.
ink() { inks "$1" "$2 $3 $4 $5 ${6:-first}"; }
inks() {
    local picture=$1 part crops=() modes=() x y w h mode
    shift
    for part in "$@"; do
        read -r x y w h mode <<<"${part//$'\n'/ }"
        crops+=("(" -clone 0 -crop "${w}x${h}+$x+$y" +repage ")")
        modes+=("$mode")
    done
    convert "$picture" "${crops[@]}" -delete 0 -colorspace Gray -depth 8 pgm:- |
        INK_CONTRAST=${ink_contrast:-90} /usr/bin/python3 -c '
import os
import sys
from collections import Counter

CONTRAST = int(os.environ["INK_CONTRAST"])


def measure(width, height, pixels, mode):
    background = Counter(pixels).most_common(1)[0][0]
    ink = [[abs(pixels[y * width + x] - background) > CONTRAST for x in range(width)]
           for y in range(height)]
    columns = [x for x in range(width) if any(ink[y][x] for y in range(height))]
    if not columns:
        return 0
    if mode == "extent":
        return columns[-1] - columns[0] + 1
    last = columns[0]
    while last + 1 < width and any(ink[y][last + 1] for y in range(height)):
        last += 1
    rows = [y for y in range(height) if any(ink[y][x] for x in range(columns[0], last + 1))]
    return rows[-1] - rows[0] + 1


data = sys.stdin.buffer.read()
pos, sizes = 0, []
for mode in sys.argv[1:]:
    # One binary PGM after the other: P5, width, height, maximum, one byte, the pixels.
    fields = []
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    width, height = int(fields[1]), int(fields[2])
    pixels = data[pos + 1:pos + 1 + width * height]
    pos += 1 + width * height
    sizes.append(str(measure(width, height, pixels, mode)))
print(" ".join(sizes))
' "${modes[@]}"
}

# answer COMMAND KEY: what the test control answers to COMMAND ("status", "list", "widget OK"),
# the text after "KEY=" on its line.
answer() {
    local count line
    control "$1" "$2="
    read -r count <"$work/control.count"
    line=$(grep -a "TestControl: $count $2=" "$log")
    line=${line##*$'\n'}
    line=${line%$'\r'}
    echo "${line#*"TestControl: $count $2="}"
}

# evening_song: a song of ten minutes, "Long Evening" by Sofa Band on Evening in Lounge, in the
# music folder; its path in $song.
evening_song() {
    local album="$work/music/Lounge/Sofa Band/Evening"
    mkdir -p "$album"
    song="$album/Long Evening.mp3"
    sine_song 600 "$song" -metadata title="Long Evening" -metadata artist="Sofa Band" \
        -metadata album="Evening" -metadata genre="Lounge"
}

# irman_keys: the registry lines of the emulated Irman's 26 learned keys, function F's code six
# bytes of its own ("1c,21,32,43,54,65" for F 12), into $keys.
irman_keys() {
    local f line
    keys=
    for ((f = 0; f < 26; f++)); do
        printf -v line '"%03d"=hex:%02x,21,32,43,54,65' "$f" $((16 + f))
        keys+="$line\n"
    done
}

# The program as the desktop's media controls see it (MPRIS, through playerctl): ctl CMD...
# asks, is VALUE CMD... is 0 when the answer is VALUE, and expect_reads VALUE CMD... waits for it.
ctl() { playerctl -p jukovant "$@" 2>/dev/null; }
is() { local value=$1; shift; [[ "$(ctl "$@")" == "$value" ]]; }
expect_reads() {
    local value=$1
    shift
    expect "playerctl $* did not read '$value' (it read '$(ctl "$@" || true)')" is "$value" "$@"
}
