#include "bench/support/GeneratedLibrary.h"

#include <cstdio>

#include "library/MusicLib.h"
#include "platform/Paths.h"

void makeGeneratedLibrary(int songs) {
    mdb::MusicLib lib;
    lib.readDbLocation();
    platform::makeFolders(lib.getDbLocation());
    lib.library().beginBatch();
    for (int i = 0; i < songs; i++) {
        const int album = i / 10;
        const int artist = album / 5;
        SongPtr song(new CSong);
        char text[160];
        std::snprintf(text, sizeof text, "Genre %02d", artist % 30);
        song->set("TCON", text);
        std::snprintf(text, sizeof text, "Artist %05d", artist);
        song->set("TPE1", text);
        std::snprintf(text, sizeof text, "Album %06d", album);
        song->set("TALB", text);
        std::snprintf(text, sizeof text, "Song %07d", i);
        song->set("TIT2", text);
        std::snprintf(text, sizeof text, "%d", i % 10 + 1);
        song->set("TRCK", text);
        std::snprintf(text, sizeof text, "/music/%05d/%06d/%07d.mp3", artist, album, i);
        song->set("FILE", text);
        lib.addSongToDb(nullptr, song, text);
    }
    lib.library().endBatch();
    lib.writeDb();
}
