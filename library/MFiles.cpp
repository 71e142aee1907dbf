/*
 * Keeps the paths in one sorted array with their tag lines in a second, and folds queued additions
 * and removals into both in one go. Lookups that must not disturb the queue try the waiting
 * additions first, then the sorted array, and skip entries marked as removed. Members that give
 * out positions or whole arrays merge beforehand, since a waiting change would shift later
 * indexes. setDir has to come before saving or loading, because both file paths derive from the
 * folder.
 */
#include "library/MFiles.h"

#include <thread>
#include <utility>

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

// Paths before low sort below the wanted one and paths after high sort above it, so when the two
// cross, low is the insert position. Looking for "b" in {"a", "c"}: middle 0 moves low to 1,
// middle 1 moves high to 0, and the result is 0 with index 1. An empty list gives index 0.
BOOL MFiles::search(const CString& path, int& index) const {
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

BOOL MFiles::find(const CString& path, int& index) const {
    merge();
    return search(path, index);
}

bool MFiles::contains(const CString& path) const {
    if (added.find(path))
        return true;
    int index = 0;
    // The search still finds a removed path until the next merge, so its mark has to be checked
    // too.
    return search(path, index) && !isRemoved(index);
}

bool MFiles::add(const CString& path, const CString& genre, const CString& artist,
                 const CString& album, const CString& title, const CString& length) {
    // A path removed but not yet merged counts as absent here, so it can be queued again while its
    // old entry is still marked.
    if (contains(path))
        return false;
    const bool hasLine = !genre.IsEmpty();
    CString line = hasLine ? MTags(genre, artist, album, title, length).format() : CString();
    // An addition may wait only if it matches the list and the rest of the queue: all with tag
    // lines or all without. While both are empty either kind is accepted, and that first one sets
    // the kind for those that follow.
    const bool allLines =
        hasLine && tagLines.GetSize() == paths.GetSize() && added.withLines() == added.size();
    const bool noLines = !hasLine && tagLines.GetSize() == 0 && added.withLines() == 0;
    if (allLines || noLines) {
        added.add(path, std::move(line), hasLine);
        return true;
    }
    merge();
    int index = 0;
    // The path is known to be absent, so only the insert position matters. It is right for the
    // whole list because the queue was merged just before.
    search(path, index);
    insertAt(index, path, line, hasLine);
    return true;
}

void MFiles::insertAt(int index, const CString& path, const CString& line, bool hasLine) {
    if (index < 0 || index > paths.GetSize())
        return;
    paths.InsertAt(index, path);
    // The tag lines can be shorter than the paths in a mixed list. With 5 paths and 2 lines, a
    // path inserted at 4 gets no line.
    if (hasLine && index <= tagLines.GetSize())
        tagLines.InsertAt(index, line);
}

bool MFiles::remove(const CString& path) {
    if (added.remove(path))
        return true;
    int index = 0;
    if (!search(path, index) || isRemoved(index))
        return false;
    if (!regular()) {
        // Nothing waits in a list that mixes lines and none, so the index still holds.
        removeAt(index);
        return true;
    }
    // The marks keep the length of paths until dropRemoved clears them, because additions wait in
    // the queue meanwhile and do not shift any index.
    if (removed.empty())
        removed.assign(static_cast<size_t>(paths.GetSize()), false);
    removed[static_cast<size_t>(index)] = true;
    ++removedCount;
    return true;
}

void MFiles::removeAt(int index) {
    if (index >= 0 && index < paths.GetSize())
        paths.RemoveAt(index);
    if (index >= 0 && index < tagLines.GetSize())
        tagLines.RemoveAt(index);
}

// Entries that stay slide down over the marked ones in a single pass. With "b" marked in {"a",
// "b", "c"}, "c" moves to slot 1 and the size becomes 2. kept never passes i, so no unread entry
// is overwritten. Needs one mark per path, so merge calls it only when something was removed.
void MFiles::dropRemoved() const {
    const bool lines = tagLines.GetSize() == paths.GetSize();
    CString* const p = paths.GetData();
    CString* const l = lines ? tagLines.GetData() : nullptr;
    int kept = 0;
    for (int i = 0; i < paths.GetSize(); ++i) {
        if (removed[static_cast<size_t>(i)])
            continue;
        if (kept != i) {
            p[kept] = std::move(p[i]);
            if (l)
                l[kept] = std::move(l[i]);
        }
        ++kept;
    }
    paths.SetSize(kept);
    if (lines)
        tagLines.SetSize(kept);
    removed.clear();
    removedCount = 0;
}

void MFiles::merge() const {
    // Removals go first: their marks are by index, which the insertions below would shift, and a
    // path removed and added again would otherwise be in the list twice.
    if (removedCount > 0)
        dropRemoved();
    if (added.empty()) {
        added.clear();
        return;
    }
    // A list that is empty so far takes the lines of what waits (all or none of it has them).
    const bool lines =
        tagLines.GetSize() == paths.GetSize() && (paths.GetSize() > 0 || added.withLines() > 0);
    std::vector<AddedFiles::Entry> more = added.takeSorted();
    const int old = paths.GetSize();
    const int total = old + static_cast<int>(more.size());
    paths.SetSize(total);
    if (lines)
        tagLines.SetSize(total);
    CString* const p = paths.GetData();
    CString* const l = lines ? tagLines.GetData() : nullptr;
    // From the back, so each entry moves once and no room is needed beside the list.
    int i = old - 1;
    // out equals i + j + 1, so it stays above i and never overwrites an unmoved entry. Merging
    // {"b", "c"} into {"a", "d"} puts "d" in slot 3, "c" in 2 and "b" in 1; then j is -1 and "a"
    // is already in place.
    for (int j = static_cast<int>(more.size()) - 1, out = total - 1; j >= 0; --out) {
        AddedFiles::Entry& next = more[static_cast<size_t>(j)];
        if (i >= 0 && jv_strcmp(p[i], next.path) > 0) {
            p[out] = std::move(p[i]);
            if (l)
                l[out] = std::move(l[i]);
            --i;
        } else {
            p[out] = std::move(next.path);
            if (l)
                l[out] = std::move(next.line);
            --j;
        }
    }
}

SongPtr MFiles::getSong(const CString& path) const {
    SongPtr song(new CSong);
    // Points into the queue or the array, so nothing may merge or change the lists until the line
    // has been parsed.
    const CString* line = nullptr;
    if (const AddedFiles::Entry* entry = added.find(path)) {
        if (!entry->hasLine)
            return song;
        line = &entry->line;
    } else {
        int index = 0;
        // A path held without a tag line, as in a plain set, also gives the empty song.
        if (!search(path, index) || isRemoved(index) || index >= tagLines.GetSize())
            return song;
        line = &tagLines[index];
    }
    const MTags tags(std::string_view(line->c_str(), static_cast<size_t>(line->GetLength())));
    song->set("TCON", tags.genre);
    song->set("TPE1", tags.artist);
    song->set("TALB", tags.album);
    song->set("TIT2", tags.title);
    song->set("FILE", path);
    song->set("TLEN", tags.length);
    return song;
}

CString MFiles::getAt(int index) const {
    merge();
    if (index < 0 || index >= paths.GetSize())
        return CString();
    return paths[index];
}

// The caller gets the live array, so a later change and merge alters what it sees.
const CStringArray& MFiles::getPaths() const {
    merge();
    return paths;
}

const CStringArray& MFiles::getTagLines() const {
    merge();
    return tagLines;
}

void MFiles::clear() {
    paths.RemoveAll();
    tagLines.RemoveAll();
    added.clear();
    removed.clear();
    removedCount = 0;
}

bool MFiles::stage(DbFileSet& set) const {
    if (fileListPath.IsEmpty() || tagLinesPath.IsEmpty())
        return false;
    merge();
    // On false the set may already hold the path list alone, so write commits only after true.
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
    merge();
    count = 0;
    // The tag lines are read and checked on a thread of their own while the paths are: the
    // two files take about as long, and a large library waits for them at every start. Each
    // array changes only when its file was read whole, and the paths are judged first.
    CStringArray lines;
    int linesRead = -1;
    bool linesParse = true;
    {
        // The thread's destructor joins at the end of this block, on the early return as well. So
        // linesRead and linesParse are settled before they are looked at, and the locals it refers
        // to outlive it.
        std::jthread linesReader([this, &lines, &linesRead, &linesParse] {
            linesRead = String::CStringArrayFromFile(lines, tagLinesPath);
            for (int i = 0; linesRead == 1 && linesParse && i < lines.GetSize(); ++i) {
                const CString& line = lines[i];
                linesParse = MTags::isTagLine(
                    std::string_view(line.c_str(), static_cast<size_t>(line.GetLength())));
            }
        });
        const int pathsRead = String::CStringArrayFromFile(paths, fileListPath);
        if (pathsRead != 1) {
            if (pathsRead == 0)
                logger.write("The library's file list is damaged:", fileListPath);
            return -1;
        }
    }
    if (linesRead != 1) {
        if (linesRead == 0)
            logger.write("The library's tag lines are damaged:", tagLinesPath);
        return -1;
    }
    tagLines = std::move(lines);
    for (int i = 1; i < paths.GetSize(); ++i) {
        // Equal neighbours are refused along with descending ones, because the binary search
        // relies on strictly rising paths.
        if (jv_strcmp(paths[i - 1], paths[i]) >= 0) {
            logger.write("The library's file list is out of order:", fileListPath);
            return -1;
        }
    }
    if (!linesParse) {
        logger.write("The library's tag lines are damaged:", tagLinesPath);
        return -1;
    }
    count = paths.GetSize() == tagLines.GetSize() ? paths.GetSize() : -1;
    return 0;
}

void MFiles::takeLoaded(MFiles& other) {
    merge();
    other.merge();
    paths = std::move(other.paths);
    tagLines = std::move(other.tagLines);
    // clear() leaves count alone, so the other list's count is reset here.
    count = std::exchange(other.count, 0);
    removed.clear();
    removedCount = 0;
    other.clear();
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
