#!/usr/bin/env python3
"""Makes a music library for trying and measuring the library scan: N short audio files in
Genre/Artist/Album folders, in the four formats (mp3, Ogg Vorbis, FLAC, WMA, made with ffmpeg),
tagged with UTF-8 texts, some without tags and some with broken tags.

    scripts/make-library.py N MUSIC_FOLDER [--data DATA_FOLDER] [--formats mp3,ogg,flac,wma]
                            [--jobs J] [--cache CACHE_FOLDER]

MUSIC_FOLDER gets the files, plus a folder "Excluded" of a few more, and manifest.tsv: one line a
file (relative path, format, state, genre, artist, album, title, track, year), state being
"tagged", "untagged" or "broken". With --data, DATA_FOLDER gets Jukovant.jvdirs (MUSIC_FOLDER)
and Jukovant.jvexs (MUSIC_FOLDER/Excluded), so that `jukovant rebuild dir=DATA_FOLDER` builds
the library. The audio is a tenth of a second of tone: this is about tags and the file walk.
With --cache, a library made before with the same count and formats (by this same script and
ffmpeg) is copied from CACHE_FOLDER instead of made again, and one made now is kept there: the
files come out the same byte for byte each time.
"""

import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

FORMATS = {
    "mp3": ["-c:a", "libmp3lame", "-b:a", "8k", "-ar", "8000"],
    "ogg": ["-c:a", "libvorbis", "-q:a", "0", "-ar", "8000"],
    "flac": ["-c:a", "flac", "-ar", "8000"],
    "wma": ["-c:a", "wmav2", "-b:a", "24k", "-ar", "22050"],
}
ORDER = ["mp3", "ogg", "flac", "wma"]

GENRES = ["Rock", "Jazz", "Électronique", "Hip-Hop", "Музыка", "日本のポップ", "Ελληνικά",
          "Folk & Country", "Klassik", "Ambient", "R & B", "Música Latina"]
ARTIST_WORDS = ["Björk", "Sigur Rós", "Mötley", "Žižek", "Ñandú", "Группа", "坂本", "Δέλτα",
                "The", "Blue", "Night", "Crüe", "Quartet", "Dj", "Orchestra", "O'Brien"]
ALBUM_WORDS = ["Homogenic", "Ágætis", "Byrjun", "Лето", "夏", "Ωδή", "Live", "Greatest",
               "Hits", "Sessions", "Dreams", "Vol. 2", "Ærø", "Noël", "Café", "Twilight"]
TITLE_WORDS = ["Jóga", "Hunter", "Svefn-g-englar", "Пісня", "歌", "Άσμα", "Intro", "Outro",
               "Love", "Rain", "Señorita", "Fjörður", "Track", "Song", "🎵 Tune", "Crème"]

TRACKS_PER_ALBUM = 10
ALBUMS_PER_ARTIST = 3
UNTAGGED_EVERY = 17  # every 17th file has no tags
BROKEN_EVERY = 23  # every 23rd file has a broken tag
BATCH = 100  # outputs per ffmpeg run


def pick(words, n, salt):
    a = words[(n * 7 + salt) % len(words)]
    b = words[(n * 3 + salt * 5 + 1) % len(words)]
    return f"{a} {b} {n}"


def plan(count, order):
    """The files to make: (relative path, format, state, tags)."""
    files = []
    for i in range(count):
        album_no = i // TRACKS_PER_ALBUM
        artist_no = album_no // ALBUMS_PER_ARTIST
        genre = GENRES[artist_no % len(GENRES)]
        artist = pick(ARTIST_WORDS, artist_no, 1)
        album = pick(ALBUM_WORDS, album_no, 2)
        track = i % TRACKS_PER_ALBUM + 1
        title = pick(TITLE_WORDS, i, 3)
        year = str(1960 + album_no % 60)
        fmt = order[i % len(order)]
        state = "tagged"
        if i % UNTAGGED_EVERY == UNTAGGED_EVERY - 1:
            state = "untagged"
        elif i % BROKEN_EVERY == BROKEN_EVERY - 1:
            state = "broken"
        name = f"{track:02d} {title.replace('/', '-')}.{fmt}"
        rel = os.path.join(genre.replace("/", "-"), artist, album, name)
        files.append((rel, fmt, state, {"genre": genre, "artist": artist, "album": album,
                                         "title": title, "track": str(track), "date": year}))
    return files


def make_templates(folder, order):
    templates = {}
    for fmt in set(order):
        codec = FORMATS[fmt]
        path = os.path.join(folder, "template." + fmt)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:duration=0.1", "-ac", "1", *codec, path], check=True)
        templates[fmt] = path
    return templates


def run_batch(template, fmt, batch, root):
    args = ["ffmpeg", "-v", "error", "-y", "-i", template]
    for rel, _, state, tags in batch:
        args += ["-map", "0", "-c", "copy", "-map_metadata", "-1", "-fflags", "+bitexact"]
        if fmt == "mp3":
            args += ["-id3v2_version", "3"]
        if state != "untagged":
            for key, value in tags.items():
                args += ["-metadata", f"{key}={value}"]
            # The jukebox takes a WMA file's artist from WM/AlbumArtist, as Windows players
            # write it; ffmpeg's "artist" alone lands in Author.
            if fmt == "wma" and "artist" in tags:
                args += ["-metadata", f"album_artist={tags['artist']}"]
        args.append(os.path.join(root, rel))
    subprocess.run(args, check=True)


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def break_tag(path, fmt):
    """Damages the file's tag so that a reader must notice (and must not crash)."""
    data = bytearray(open(path, "rb").read())
    if fmt == "mp3" and data[:3] == b"ID3":
        # The first frame claims far more bytes than the tag holds.
        data[14:18] = struct.pack(">I", 0x7FFFFFF0)
    elif fmt == "flac":
        at = 4
        while at + 4 <= len(data):
            header = data[at]
            size = int.from_bytes(data[at + 1:at + 4], "big")
            if header & 0x7F == 4:  # VORBIS_COMMENT: a vendor string beyond the block
                data[at + 4:at + 8] = struct.pack("<I", 0xFFFFFFF0)
                break
            if header & 0x80:
                break
            at += 4 + size
    elif fmt == "ogg":
        # The page holding the comment header no longer checks out.
        second = data.find(b"OggS", 4)
        if second > 0:
            for k in range(second + 40, min(second + 60, len(data))):
                data[k] ^= 0x5A
    elif fmt == "wma":
        # The header object claims a size beyond the file.
        data[16:24] = struct.pack("<Q", 0x7FFFFFFFFFFF)
    else:
        del data[len(data) // 3:]
    open(path, "wb").write(bytes(data))


def make(root, files, order, jobs):
    """The files of the plan, the excluded ones and manifest.tsv, in root."""
    excluded = [(os.path.join("Excluded", f"{i:02d} Excluded.{fmt}"), fmt, "tagged",
                 {"genre": "Excluded", "artist": "Nobody", "album": "None", "title": "Skipped",
                  "track": str(i + 1), "date": "2000"}) for i, fmt in enumerate(order)]
    for rel, *_ in files + excluded:
        os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        templates = make_templates(scratch, order)
        batches = []
        for fmt in order:
            same = [f for f in files + excluded if f[1] == fmt]
            batches += [(fmt, same[k:k + BATCH]) for k in range(0, len(same), BATCH)]
        with ThreadPoolExecutor(max_workers=jobs) as pool:
            for done in pool.map(lambda b: run_batch(templates[b[0]], b[0], b[1], root), batches):
                del done
    for rel, fmt, state, _ in files:
        if state == "broken":
            break_tag(os.path.join(root, rel), fmt)
    with open(os.path.join(root, "manifest.tsv"), "w", encoding="utf-8") as manifest:
        for rel, fmt, state, tags in files:
            manifest.write("\t".join([rel, fmt, state, tags["genre"], tags["artist"],
                                      tags["album"], tags["title"], tags["track"],
                                      tags["date"]]) + "\n")


def cache_key(count, order):
    """What the made files depend on: the count, the formats, this script and ffmpeg."""
    ffmpeg = os.stat(shutil.which("ffmpeg"))
    with open(__file__, "rb") as f:
        script = f.read()
    text = f"{count} {','.join(order)} {ffmpeg.st_size} {ffmpeg.st_mtime_ns} "
    return hashlib.sha256(text.encode() + script).hexdigest()[:24]


def from_cache(cache, root, count, order, jobs):
    """The library copied from the cache, made there first when it is not there yet. A library
    is made in a folder of its own and renamed into place whole, so that a run beside this one
    that wants the same library takes either none or all of it."""
    os.makedirs(cache, exist_ok=True)
    kept = os.path.join(cache, f"library-{count}-{'-'.join(order)}-{cache_key(count, order)}")
    if not os.path.isdir(kept):
        made = tempfile.mkdtemp(prefix="making-", dir=cache)
        make(made, plan(count, order), order, jobs)
        try:
            os.rename(made, kept)
        except OSError:  # made beside this run in the meantime
            shutil.rmtree(made, ignore_errors=True)
    # The copy is the run's own: checks edit tags and delete files in it.
    os.makedirs(root, exist_ok=True)
    subprocess.run(["cp", "-R", "--reflink=auto", kept + "/.", root], check=True)


def archive(items):
    """A string list in the framework's archive form (as Jukovant.jvdirs holds it)."""
    out = bytearray(struct.pack("<H", len(items)))
    for s in items:
        b = s.encode("utf-8")
        if len(b) < 255:
            out += bytes([len(b)])
        else:
            out += b"\xff" + struct.pack("<H", len(b))
        out += b
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("count", type=int)
    parser.add_argument("music")
    parser.add_argument("--data")
    parser.add_argument("--formats", default=",".join(ORDER),
                        help="the formats to make, in turn (default: all four)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--cache", help="a folder that keeps the libraries made, to copy")
    options = parser.parse_args()
    order = [f for f in options.formats.split(",") if f]
    if not order or any(f not in FORMATS for f in order):
        sys.exit("make-library: formats are " + ",".join(ORDER))
    if shutil.which("ffmpeg") is None:
        sys.exit("make-library: ffmpeg is needed")
    root = os.path.abspath(options.music)
    files = plan(options.count, order)
    if options.cache:
        from_cache(options.cache, root, options.count, order, options.jobs)
    else:
        make(root, files, order, options.jobs)
    if options.data:
        os.makedirs(options.data, exist_ok=True)
        with open(os.path.join(options.data, "Jukovant.jvdirs"), "wb") as f:
            f.write(archive([root]))
        with open(os.path.join(options.data, "Jukovant.jvexs"), "wb") as f:
            f.write(archive([os.path.join(root, "Excluded")]))
    print(f"make-library: {len(files)} files in {root}")


if __name__ == "__main__":
    main()
