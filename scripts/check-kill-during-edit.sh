#!/usr/bin/env bash
# Kills the program with SIGKILL in the middle of work started from its window, on an Xvfb
# server of its own with a generated library: a genre's tag edit, stopped while it writes the
# files, and an album's "Delete from Library", killed right after its question is answered.
# Afterwards every audio file still decodes to the same sound, the playlist "Last" is as it was,
# and the next start loads the library without a box, says in the log that the edit was cut
# short, leaves no unfinished copy beside the songs, and works on. (Kills at every moment of
# the writes themselves are tried by the library's tests.)
# Usage: scripts/check-kill-during-edit.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-kill-during-edit
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 120
xvfb_rebuild
# A song in the playlist "Last", which the kills must leave as it is. It is not played: the
# window stays still (a tenth of a second of song, played over and over, is no part of this).
mkdir -p "$data/playlists"
printf '#EXTM3U\n%s/%s\n' "$work/music" "$(head -1 "$work/music/manifest.tsv" | cut -f1)" \
    >"$data/playlists/Last.m3u"
cp "$data/playlists/Last.m3u" "$work/last.before"
xvfb_start
start_app first
shot window

# The sound of every audio file, one "path md5" line each: tags may change, the audio never.
# (A copy that a killed write left beside its song is no song; the next start removes it.)
# One ffmpeg decodes them all, each input to an MD5 of its own (an ffmpeg start costs more than
# a song of a tenth of a second); when any cannot be decoded, each is decoded alone, and one
# that fails reads as no MD5.
sound() {
    local file files=() inputs=() outputs=() i md5
    while IFS= read -r -d '' file; do
        files+=("$file")
    done < <(find "$work/music" -type f ! -name manifest.tsv ! -name '*.tmp-*' -print0 | sort -z)
    for i in "${!files[@]}"; do
        inputs+=(-i "${files[$i]}")
        outputs+=(-map "$i:a" -f md5 "$work/sound.$i")
    done
    if ffmpeg -nostdin -v error -y "${inputs[@]}" "${outputs[@]}" 2>/dev/null; then
        for i in "${!files[@]}"; do
            read -r md5 <"$work/sound.$i"
            printf '%s %s\n' "${files[$i]}" "$md5"
        done
    else
        for file in "${files[@]}"; do
            printf '%s %s\n' "$file" "$(ffmpeg -nostdin -v error -i "$file" -map 0:a -f md5 - 2>/dev/null)"
        done
    fi
}
leftovers() { find "$work/music" -name '*.tmp-*' | sort; }
note="$data/Jukovant.jvedit"

sound >"$work/sound.before"

# The first genre becomes Blues. The edit puts its note in place before it writes the first
# file: the program is stopped the moment the note is there, so that it is surely cut short,
# and killed.
context genres 1 Return
box=$(appears 'tag edit')
press "$box" ctrl+a
type_in "$box" "Blues"
press "$box" Return
question=$(appears 'tag edit question' "$box")
# A watcher that waits without a pause, started before the answer: the edit of a few small
# files may take no more than a few milliseconds.
(
    end=$((SECONDS + wait_seconds))
    until [[ -e $note ]]; do ((SECONDS < end)) || exit 1; done
    kill -STOP "$app"
) &
watcher=$!
press "$question" Return
wait "$watcher" || fail "the tag edit kept no note"
[[ -e $note ]] || fail "the note of the tag edit was gone when the program stopped"
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=

sound >"$work/sound.after-edit"
cmp -s "$work/sound.before" "$work/sound.after-edit" ||
    fail "the sound of files changed: $(diff "$work/sound.before" "$work/sound.after-edit" | head -4)"
cmp -s "$work/last.before" "$data/playlists/Last.m3u" || fail "the playlist Last changed"

# The next start: no box, the edit reported, no copy left beside the songs.
mark_log
start_app second
has_focus "$window" || fail "a box came up at the start after the killed edit"
expect_log "A tag edit of .* files was cut short" "the start did not say that the edit was cut short"
[[ -z $(leftovers) ]] || fail "copies left beside the songs: $(leftovers | head -3)"
[[ ! -e $note ]] || fail "the note of the edit is still there"
shot after-edit

# "Delete from Library" on the first album, killed as soon as its question is answered.
albums=$(awk -F'\t' '$3 == "tagged" { print $6 }' "$work/music/manifest.tsv" | sort -u)
context albums 1 Up Return
question=$(appears 'delete question')
press "$question" Return
kill -KILL "$app"
wait "$app" 2>/dev/null || true
app=

sound >"$work/sound.after-delete"
cmp -s "$work/sound.after-edit" "$work/sound.after-delete" || fail "the delete changed audio files"
cmp -s "$work/last.before" "$data/playlists/Last.m3u" || fail "the playlist Last changed"
mark_log
start_app third
has_focus "$window" || fail "a box came up at the start after the killed delete"
holds() { grep -aqF -- "$1" "$data/Jukovant.jvfls"; }
missing=$(while IFS= read -r album; do holds "$album" || echo "$album"; done <<<"$albums")
(($(grep -c . <<<"$missing") <= 1)) || fail "albums gone from the library: $missing"
shot after-delete
exit_app
echo "$name: a tag edit stopped and killed as it began writing, and a library delete killed after" \
    "its question, leave the sound, the playlist and the library whole (screenshots in $work)"
