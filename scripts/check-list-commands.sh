#!/usr/bin/env bash
# Drives the list commands from outside on an Xvfb server of its own, with a generated library
# and audio output null: songs queued by double-click and by the context menu's "Add to
# Playlist", an album's genre changed through "Edit Audio Tag" and read back from the files with
# jvtag, and an album deleted through "Delete from Library" while its audio files stay as they
# were. Screenshots of each dialog land in the work folder.
# Usage: scripts/check-list-commands.sh [JUKOVANT [WORK_FOLDER]]
set -euo pipefail
cd "$(dirname "$0")/.."
name=check-list-commands
source scripts/xvfb-window.sh
xvfb_setup "${1:-build/player/jukovant}" "${2:-}" 30
xvfb_rebuild
xvfb_start
start_app out
shot window

queued() { [[ $(entries "$data/playlists/Last.m3u") -eq $1 ]]; }
# The file path of every entry of the "Last" playlist.
last_paths() { grep -av '^#' "$data/playlists/Last.m3u" | tr -d '\r' || true; }

# A double-click on the first song queues it; the context menu's "Add to Playlist" on the
# second song queues that one after it.
# shellcheck disable=SC2046
double_click $(row_place songs 0)
expect "the double-click did not queue one song" queued 1
first=$(last_paths)
mark_log
context songs 1 Down Return
expect_log "OnAddToPlaylist end" "Add to Playlist did not run"
queued 2 || fail "Add to Playlist left $(entries "$data/playlists/Last.m3u") songs"
[[ $(last_paths | head -1) == "$first" ]] || fail "the first song moved"
[[ $(last_paths | tail -1) != "$first" ]] || fail "Add to Playlist queued the first song again"
shot queued

# "Edit Audio Tag" on the last album (row 0 is "unknown", the songs without an album): the
# genre becomes Blues, the question is confirmed, and every file of the album that the library
# holds, and no other, says so.
context albums 3 Return
box=$(appears 'tag edit')
shot tag-edit
press "$box" ctrl+a
type_in "$box" "Blues"
press "$box" Return
question=$(appears 'tag edit question' "$box")
shot tag-edit-question
mark_log
press "$question" Return
expect_log "OnUserEditSong end" "the tag edit did not end"
shot tag-edited
blues=()
while IFS= read -r -d '' file; do
    "$jvtag" "$file" 2>/dev/null | tr -d '\r' | grep -aqx 'TCON = Blues' &&
        blues+=("$file")
done < <(find "$work/music" -name '*.mp3' -print0)
[[ ${#blues[@]} -gt 0 ]] || fail "no file reads Blues after the tag edit: $("$jvtag" "$(find "$work/music" -name '*.mp3' | head -1)")"
folder=$(dirname "${blues[0]}")
for file in "${blues[@]}"; do
    [[ $(dirname "$file") == "$folder" ]] || fail "Blues reached $file outside $folder"
done
tagged=$(awk -F'\t' -v d="${folder#"$work/music/"}" 'index($1, d "/") == 1 && $3 != "untagged"' \
    "$work/music/manifest.tsv" | wc -l)
[[ ${#blues[@]} -eq $tagged ]] || fail "${#blues[@]} of the album's $tagged tagged files read Blues"

# "Delete from Library" on the first named album: after the question the album leaves the
# library (its folder is gone from the file list written at exit, every other album stays), and no
# audio file changes.
albums=$(awk -F'\t' '$3 == "tagged" { print $6 }' "$work/music/manifest.tsv" | sort -u)
holds() { grep -aqF -- "$1" "$data/Jukovant.jvfls"; }
while IFS= read -r album; do holds "$album" || fail "the library lacks $album before the delete"; done <<<"$albums"
(cd "$work/music" && find . -type f ! -name manifest.tsv -print0 | sort -z | xargs -0 sha256sum) \
    >"$work/before.sha256"
context albums 1 Up Return
question=$(appears 'delete question')
shot delete-question
mark_log
press "$question" Return
expect_log "OnUserEditSong end" "the delete did not end"
shot deleted
(cd "$work/music" && find . -type f ! -name manifest.tsv -print0 | sort -z | xargs -0 sha256sum) \
    >"$work/after.sha256"
cmp -s "$work/before.sha256" "$work/after.sha256" ||
    fail "audio files changed: $(diff "$work/before.sha256" "$work/after.sha256" | head -5)"
exit_app
missing=$(while IFS= read -r album; do holds "$album" || echo "$album"; done <<<"$albums")
[[ $(grep -c . <<<"$missing") -eq 1 ]] || fail "albums gone from the library: ${missing:-none}"
echo "$name: double-click and context-menu queueing, album tag edit read back with jvtag, and" \
    "library delete with the files untouched checked (screenshots in $work)"
