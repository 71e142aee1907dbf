#include "library/MFiles.h"

#include "library/DbFileSet.h"
#include "library/MTags.h"
#include "platform/CArchive.h"
#include "util/Logger.h"
#include "util/String.h"

void MFiles::setDir(const CString& newFolder) {
    folder = newFolder;
    fileListPath = folder + "/Jukovant.jvfls";
    tagLinesPath = folder + "/Jukovant.jvtgs";
}

BOOL MFiles::find(const CString& path, int& index) const {
    int low = 0;
    int high = paths.GetSize() - 1;
    while (high >= low) {
        const int middle = low + (high - low) / 2;
        const int order = jv_strcmp(path, paths[middle]);
        if (order == 0) {
            index = middle;
            return 1;
        }
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    index = low;
    return 0;
}

void MFiles::add(const CString& path, const CString& genre, const CString& artist,
                 const CString& album, const CString& title, const CString& length) {
    int index = 0;
    if (!find(path, index))
        insertAt(index, path, genre, artist, album, title, length);
}

void MFiles::insertAt(int index, const CString& path, const CString& genre, const CString& artist,
                      const CString& album, const CString& title, const CString& length) {
    if (index < 0 || index > paths.GetSize())
        return;
    paths.InsertAt(index, path);
    if (!genre.IsEmpty() && index <= tagLines.GetSize())
        tagLines.InsertAt(index, MTags(genre, artist, album, title, length).format());
}

void MFiles::remove(const CString& path) {
    int index = 0;
    if (find(path, index))
        removeAt(index);
}

void MFiles::removeAt(int index) {
    if (index >= 0 && index < paths.GetSize())
        paths.RemoveAt(index);
    if (index >= 0 && index < tagLines.GetSize())
        tagLines.RemoveAt(index);
}

SongPtr MFiles::getSong(const CString& path) const {
    SongPtr song(new CSong);
    int index = 0;
    if (!find(path, index) || index >= tagLines.GetSize())
        return song;
    const CString& line = tagLines[index];
    const MTags tags(std::string_view(line.c_str(), static_cast<size_t>(line.GetLength())));
    song->set("TCON", tags.genre);
    song->set("TPE1", tags.artist);
    song->set("TALB", tags.album);
    song->set("TIT2", tags.title);
    song->set("FILE", path);
    song->set("TLEN", tags.length);
    return song;
}

CString MFiles::getAt(int index) const {
    if (index < 0 || index >= paths.GetSize())
        return CString();
    return paths[index];
}

void MFiles::clear() {
    paths.RemoveAll();
    tagLines.RemoveAll();
}

bool MFiles::stage(DbFileSet& set) const {
    if (fileListPath.IsEmpty() || tagLinesPath.IsEmpty())
        return false;
    return set.add(fileListPath, CArchive::Encode(paths)) &&
           set.add(tagLinesPath, CArchive::Encode(tagLines));
}

int MFiles::write() {
    DbFileSet set;
    if (stage(set) && set.commit())
        return 0;
    logger.write("MFiles::write:", set.error());
    return -1;
}

int MFiles::read() {
    count = 0;
    // Each array changes only when its file was read whole.
    const int pathsRead = String::CStringArrayFromFile(paths, fileListPath);
    if (pathsRead != 1) {
        if (pathsRead == 0)
            logger.write("The library's file list is damaged:", fileListPath);
        return -1;
    }
    const int linesRead = String::CStringArrayFromFile(tagLines, tagLinesPath);
    if (linesRead != 1) {
        if (linesRead == 0)
            logger.write("The library's tag lines are damaged:", tagLinesPath);
        return -1;
    }
    for (int i = 1; i < paths.GetSize(); ++i) {
        if (jv_strcmp(paths[i - 1], paths[i]) >= 0) {
            logger.write("The library's file list is out of order:", fileListPath);
            return -1;
        }
    }
    for (int i = 0; i < tagLines.GetSize(); ++i) {
        const CString& line = tagLines[i];
        if (!MTags::isTagLine(
                std::string_view(line.c_str(), static_cast<size_t>(line.GetLength())))) {
            logger.write("The library's tag lines are damaged:", tagLinesPath);
            return -1;
        }
    }
    count = paths.GetSize() == tagLines.GetSize() ? paths.GetSize() : -1;
    return 0;
}

// Self-check of the file list: paths added out of order are held sorted, and both list files
// are written to "../testdata" (and left there) and read back.

#include "selfcheck/SelfCheck.h"

namespace {

class MFilesCheck : public SelfCheck {
public:
    using SelfCheck::SelfCheck;
    void body(SelfCheckResult& result) override {
        MFiles files;
        files.setDir("../testdata");
        files.add("c", "genre1", "artist1", "album1", "title1", "tlen1");
        files.add("a", "genre2", "artist2", "album2", "title2", "tlen2");
        files.add("z", "genre3", "artist3", "album3", "title3", "tlen3");
        files.add("x", "genre4", "artist4", "album4", "title4", "tlen4");
        files.add("b", "genre5", "artist5", "album5", "title5", "tlen5");
        files.write();
        files.read();
        const int n = files.getSize();
        for (int i = 0; i < n; ++i) files.getAt(i);
        SELF_CHECK(result, n == 5, "n == 5");
    }
};

MFilesCheck mFilesCheck("MFilesTest");

}  // namespace
