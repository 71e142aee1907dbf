#include "JVTag/FlacTag.h"

#include <FLAC++/metadata.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "JVTag/FlacMetadataWalk.h"
#include "JVTag/FlacQuickRead.h"
#include "JVTag/FlacWriteGuard.h"
#include "JVTag/JVTag.h"
#include "JVTag/PictureSize.h"
#include "JVTag/TextConvert.h"
#include "JVTag/VorbisCommentValues.h"
#include "JVTag/flacedit/FlacEditOperations.h"
#include "JVTag/flacedit/FlacEditRun.h"
#include "platform/AtomicFile.h"
#include "platform/CStringArray.h"
#include "platform/FileLock.h"
#include "platform/FileStamp.h"
#include "platform/FileView.h"
#include "platform/PathName.h"
#include "util/Logger.h"
#include "util/NumberText.h"
#include "util/String.h"

namespace {

constexpr unsigned kMaxPictureSide = 1000;
constexpr unsigned kMaxPictureDepth = 32;
const auto kAnyPictureType = static_cast<FLAC__StreamMetadata_Picture_Type>(-1);

bool convertText(const char* text, CString& out) {
    char* converted = nullptr;
    if (!text || from_utf8_to_console(text, &converted) != 0)
        return false;
    out = converted;
    std::free(converted);
    return true;
}

// The largest picture within the size limits, or null.
std::unique_ptr<FLAC::Metadata::Picture> findPicture(const CString& path) {
    FLAC::Metadata::Picture* picture = nullptr;
    if (!FLAC::Metadata::get_picture(path, picture, kAnyPictureType, nullptr, nullptr,
                                     kMaxPictureSide, kMaxPictureSide, kMaxPictureDepth,
                                     static_cast<unsigned>(-1))) {
        return nullptr;
    }
    return std::unique_ptr<FLAC::Metadata::Picture>(picture);
}

// The stream information and the comment block (null when the file has none) of a FLAC file,
// read in one pass over its metadata blocks: a file without a comment block is as valid
// as one with an empty block, so only a file that is no FLAC file, or a block that cannot
// be read, fails.
struct FlacMetadata {
    std::unique_ptr<FLAC::Metadata::Prototype> info;
    std::unique_ptr<FLAC::Metadata::Prototype> comments;

    const FLAC::Metadata::StreamInfo* streamInfo() const {
        return static_cast<const FLAC::Metadata::StreamInfo*>(info.get());
    }
    const FLAC::Metadata::VorbisComment* vorbisComment() const {
        return static_cast<const FLAC::Metadata::VorbisComment*>(comments.get());
    }
};

// Reads the first block of the given type into slot unless the slot holds one already.
bool takeBlock(FLAC::Metadata::SimpleIterator& it, FLAC__MetadataType type,
               std::unique_ptr<FLAC::Metadata::Prototype>& slot) {
    if (it.get_block_type() != type || slot)
        return true;
    slot.reset(it.get_block());
    return slot != nullptr;
}

// An iterator status in words. libFLAC clears the status when it is asked for, so it is
// asked once and the value passed here.
CString statusText(FLAC__Metadata_SimpleIteratorStatus status) {
    switch (status) {
        case FLAC__METADATA_SIMPLE_ITERATOR_STATUS_NOT_A_FLAC_FILE:
            return "not a FLAC file";
        case FLAC__METADATA_SIMPLE_ITERATOR_STATUS_READ_ERROR:
        case FLAC__METADATA_SIMPLE_ITERATOR_STATUS_SEEK_ERROR:
            return "the metadata is cut short or cannot be read";
        case FLAC__METADATA_SIMPLE_ITERATOR_STATUS_BAD_METADATA:
            return "damaged metadata";
        case FLAC__METADATA_SIMPLE_ITERATOR_STATUS_MEMORY_ALLOCATION_ERROR:
            return "out of memory";
        case FLAC__METADATA_SIMPLE_ITERATOR_STATUS_ERROR_OPENING_FILE:
            return "cannot open the file";
        default:
            // The statuses of writing and of misuse; a failed read never leaves them.
            return "the metadata cannot be read";
    }
}

// A metadata chain's status in words.
CString chainStatusText(FLAC__Metadata_ChainStatus status) {
    switch (status) {
        case FLAC__METADATA_CHAIN_STATUS_ERROR_OPENING_FILE:
            return "the file cannot be opened";
        case FLAC__METADATA_CHAIN_STATUS_NOT_A_FLAC_FILE:
            return "not a FLAC file";
        case FLAC__METADATA_CHAIN_STATUS_NOT_WRITABLE:
            return "the file may not be written";
        case FLAC__METADATA_CHAIN_STATUS_BAD_METADATA:
        case FLAC__METADATA_CHAIN_STATUS_ILLEGAL_INPUT:
            return "the metadata would break the rules of FLAC";
        case FLAC__METADATA_CHAIN_STATUS_READ_ERROR:
        case FLAC__METADATA_CHAIN_STATUS_SEEK_ERROR:
            return "the file cannot be read";
        case FLAC__METADATA_CHAIN_STATUS_WRITE_ERROR:
            return "the file cannot be written (a full disk?)";
        case FLAC__METADATA_CHAIN_STATUS_RENAME_ERROR:
            return "the new file cannot be renamed over the old one";
        case FLAC__METADATA_CHAIN_STATUS_UNLINK_ERROR:
            return "the temporary file cannot be removed";
        case FLAC__METADATA_CHAIN_STATUS_MEMORY_ALLOCATION_ERROR:
            return "out of memory";
        default:
            return "libFLAC failed";
    }
}

// The metadata editor's messages, a chain status they name ("status = \"FLAC__...\"") given
// in words instead.
CString editorReason(const CString& messages) {
    const std::string text = messages.str();
    const size_t at = text.find("status = \"FLAC__METADATA_CHAIN_STATUS_");
    if (at == std::string::npos)
        return messages;
    const size_t begin = at + 10;
    const std::string name = text.substr(begin, text.find('"', begin) - begin);
    for (int status = FLAC__METADATA_CHAIN_STATUS_OK;
         status <= FLAC__METADATA_CHAIN_STATUS_WRONG_WRITE_CALL; ++status) {
        if (name == FLAC__Metadata_ChainStatusString[status])
            return chainStatusText(static_cast<FLAC__Metadata_ChainStatus>(status));
    }
    return "libFLAC failed";
}

CString statusText(FLAC::Metadata::SimpleIterator& it) {
    return statusText(static_cast<FLAC__Metadata_SimpleIteratorStatus>(it.status()));
}

// false with the reason when the metadata cannot be read. Every block must lie wholly in
// the file of size bytes: the iterator reads only a block's header until it is asked for the
// block, so a file cut inside its last block (usually padding) would otherwise pass.
bool readMetadata(const CString& name, uint64_t size, FlacMetadata& out, CString& reason) {
    FLAC::Metadata::SimpleIterator it;
    if (!it.is_valid()) {
        reason = "out of memory";
        return false;
    }
    if (!it.init(name, true, false)) {
        reason = statusText(it);
        return false;
    }
    do {
        const auto end = static_cast<uint64_t>(it.get_block_offset()) + 4 + it.get_block_length();
        if (end > size) {
            reason = "the metadata is cut short";
            return false;
        }
        if (!takeBlock(it, FLAC__METADATA_TYPE_STREAMINFO, out.info) ||
            !takeBlock(it, FLAC__METADATA_TYPE_VORBIS_COMMENT, out.comments)) {
            reason = statusText(it);
            return false;
        }
    } while (it.next());
    // next() is false after the last block, and also when a block header cannot be read.
    const auto last = static_cast<FLAC__Metadata_SimpleIteratorStatus>(it.status());
    if (last != FLAC__METADATA_SIMPLE_ITERATOR_STATUS_OK) {
        reason = statusText(last);
        return false;
    }
    if (!out.info) {
        reason = "no stream information";
        return false;
    }
    return true;
}

// The same for the file at name, its size looked up.
bool readMetadata(const CString& name, FlacMetadata& out, CString& reason) {
    struct stat status {};
    if (stat(name, &status) != 0) {
        reason = "cannot open the file";
        return false;
    }
    return readMetadata(name, static_cast<uint64_t>(status.st_size), out, reason);
}

// Whether this process sees its open files under /proc/self/fd, looked at once.
bool procFdsReadable() {
    static const bool readable = access("/proc/self/fd", R_OK | X_OK) == 0;
    return readable;
}

// The play time in milliseconds as decimal text, cut to whole milliseconds as the MP3 time
// is; "" when the stream does not say how many samples it holds.
CString lengthText(unsigned sampleRate, uint64_t totalSamples) {
    if (sampleRate == 0 || totalSamples == 0)
        return CString();
    // Total samples have at most 36 bits, so the product cannot overflow.
    const uint64_t milliseconds = totalSamples * 1000 / sampleRate;
    CString text;
    text.Format("%llu", static_cast<unsigned long long>(milliseconds));
    return text;
}

// How long a writer waits for the file's lock, and how it pauses meanwhile.
struct LockWait {
    std::chrono::milliseconds limit{3000};
    platform::FileLock::Pause pause;
};

LockWait& lockWait() {
    static LockWait wait;
    return wait;
}

// A FLAC file checked and held open for libFLAC, which opens files by name only: name() is
// the open descriptor's /proc name (the path itself where /proc is missing), so every
// libFLAC call reads the regular file that was checked.
class CheckedFile {
public:
    bool open(JVTag& tag, const CString& path) {
        lock_.release();
        if (!view_.open(path))
            return tag.fail("FlacTag: " + view_.error());
        if (procFdsReadable())
            name_.Format("/proc/self/fd/%d", view_.fd());
        else
            name_ = path;
        return true;
    }
    // Holds the writers' lock of the file at path on return (released with the object),
    // reopening when another writer replaced the file while this one waited. Whoever may
    // read the file may lock it, so the lock is waited on for a bounded time only.
    bool lockForWriting(JVTag& tag, const CString& path, const LockWait& wait) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (!open(tag, path))
                return false;
            const platform::FileLock::Result locked = lock_.lockWithin(
                view_.fd(), platform::FileLock::Kind::kExclusive, wait.limit, wait.pause);
            if (locked == platform::FileLock::Result::kBusy)
                return tag.fail("FlacTag: " + path + " is not written: " + lock_.errorText() +
                                " (the lock writers of the file take turns by)");
            if (locked != platform::FileLock::Result::kLocked)
                return tag.fail("FlacTag: cannot lock " + path + ": " + lock_.errorText());
            // Another writer may have replaced or rewritten the file meanwhile: the view
            // must show it as it is now.
            platform::FileStamp now;
            if (platform::getFileStamp(path, now) && now == stamp())
                return true;
        }
        return tag.fail("FlacTag: " + path + " keeps being replaced by other writers");
    }
    const CString& name() const { return name_; }
    platform::FileView& view() { return view_; }
    platform::FileStamp stamp() const { return platform::stampOf(view_.status()); }
    // Before libFLAC writes: whether the name still holds the file read; the reason in the
    // record when not.
    bool stillAt(JVTag& tag, const CString& target) const {
        CString changed;
        if (platform::holdsSameFile(target, stamp(), changed))
            return true;
        return tag.fail("FlacTag: " + changed + "; it is left as it is");
    }

private:
    platform::FileView view_;
    CString name_;
    // Borrows view_'s descriptor, so it is released before view_ closes or reopens it.
    platform::FileLock lock_;
};

// The largest picture of a mended reading within the size limits, or null.
const FlacMetadataWalk::Picture* largestPicture(const FlacMetadataWalk& walk) {
    const FlacMetadataWalk::Picture* largest = nullptr;
    for (const FlacMetadataWalk::Picture& p : walk.pictures()) {
        if (p.width > kMaxPictureSide || p.height > kMaxPictureSide || p.depth > kMaxPictureDepth)
            continue;
        if (!largest || uint64_t{p.width} * p.height > uint64_t{largest->width} * largest->height)
            largest = &p;
    }
    return largest;
}

CString imageLine(const char* mime, unsigned width, unsigned height, const char* description) {
    CString line;
    line.Format("Image = %s %ux%u %s\r\n", mime, width, height, description);
    return line;
}

}  // namespace

FlacTag::FlacTag() {
    addVorbisCommentKeys();
}

void FlacTag::setLockWait(std::chrono::milliseconds limit, platform::FileLock::Pause pause) {
    lockWait() = LockWait{limit, std::move(pause)};
}

int FlacTag::read(JVTag& tag, const CString& path, int convertKeys) const {
    CheckedFile file;
    if (!file.open(tag, path))
        return 0;
    // Most files need no libFLAC: their blocks are read from memory, and what libFLAC would
    // take from them is taken the same way.
    FlacQuickRead quick;
    CString length;
    if (quick.read(file.view())) {
        tag.set("FILE", path);
        if (quick.hasComments()) {
            VorbisCommentValues values;
            for (const std::string_view entry : quick.comments()) {
                storeEntry(tag,
                           FLAC::Metadata::VorbisComment::Entry(
                               entry.data(), static_cast<uint32_t>(entry.size())),
                           convertKeys, values);
            }
            values.store(tag);
        }
        length = lengthText(quick.sampleRate(), quick.totalSamples());
    } else {
        // libFLAC reads a comment block only as far as it states, and passes over what lies
        // beyond, often without a word: a file whose blocks do not add up is read as the
        // walk finds it, and its damage noted.
        FlacMetadataWalk walk;
        const bool walked = walk.read(file.view());
        if (walked && !walk.unsound().IsEmpty())
            return readMended(tag, path, walk, convertKeys, walk.unsound());
        FlacMetadata metadata;
        CString reason;
        if (!readMetadata(file.name(), file.view().size(), metadata, reason)) {
            if (!walked)
                return tag.fail("FlacTag: cannot read the FLAC metadata of " + path + ": " +
                                reason);
            return readMended(tag, path, walk, convertKeys, reason);
        }
        tag.set("FILE", path);
        if (const FLAC::Metadata::VorbisComment* comments = metadata.vorbisComment())
            storeComments(tag, *comments, convertKeys);
        const FLAC::Metadata::StreamInfo& info = *metadata.streamInfo();
        length = lengthText(info.get_sample_rate(), info.get_total_samples());
        if (!walked)
            tag.noteDamage("FlacTag: " + path + " has damaged metadata (" + walk.error() +
                           "); its tags are read as libFLAC reads them");
    }
    if (!length.IsEmpty())
        tag.set("TLEN", length);
    if (tag.collectInfo) {
        if (auto picture = findPicture(file.name())) {
            tag.infoText +=
                imageLine(picture->get_mime_type(), picture->get_width(), picture->get_height(),
                          reinterpret_cast<const char*>(picture->get_description()));
        }
    }
    return 1;
}

int FlacTag::readMended(JVTag& tag, const CString& path, const FlacMetadataWalk& walk,
                        int convertKeys, const CString& damage) const {
    tag.set("FILE", path);
    VorbisCommentValues values;
    for (const std::string& entry : walk.comments()) {
        storeEntry(
            tag,
            FLAC::Metadata::VorbisComment::Entry(entry.data(), static_cast<uint32_t>(entry.size())),
            convertKeys, values);
    }
    values.store(tag);
    const CString length = lengthText(walk.sampleRate(), walk.totalSamples());
    if (!length.IsEmpty())
        tag.set("TLEN", length);
    if (tag.collectInfo) {
        if (const FlacMetadataWalk::Picture* picture = largestPicture(walk)) {
            tag.infoText += imageLine(picture->mime.c_str(), picture->width, picture->height,
                                      picture->description.c_str());
        }
    }
    tag.noteDamage("FlacTag: " + path + " has damaged metadata (" + damage +
                   "); its tags are read as they stand");
    return 1;
}

void FlacTag::storeComment(JVTag& tag, const CString& name, const CString& value, int convertKeys,
                           VorbisCommentValues& values) const {
    storeField(tag, name, value, convertKeys);
    values.add(tagKeyOf(String::toUpper(name), convertKeys), value);
}

void FlacTag::storeComments(JVTag& tag, const FLAC::Metadata::VorbisComment& comments,
                            int convertKeys) const {
    VorbisCommentValues values;
    for (unsigned i = 0; i < comments.get_num_comments(); ++i)
        storeEntry(tag, comments.get_comment(i), convertKeys, values);
    values.store(tag);
}

void FlacTag::storeEntry(JVTag& tag, const FLAC::Metadata::VorbisComment::Entry& entry,
                         int convertKeys, VorbisCommentValues& values) const {
    CString name, value;
    if (entry.is_valid() && convertText(entry.get_field_name(), name) &&
        convertText(entry.get_field_value(), value))
        storeComment(tag, name, value, convertKeys, values);
}

int FlacTag::readFlacComments(JVTag& tag, const CString& path, const CString& fileName,
                              CStringList& entries) const {
    FlacMetadata metadata;
    CString reason;
    // A file only a mended reading takes is damaged: no write may make it worse.
    if (!readMetadata(fileName, metadata, reason))
        return tag.fail("FlacTag: " + path + " is no readable FLAC file, or damaged: " + reason);
    const FLAC::Metadata::VorbisComment* comments = metadata.vorbisComment();
    for (unsigned i = 0; comments && i < comments->get_num_comments(); ++i) {
        const FLAC::Metadata::VorbisComment::Entry entry = comments->get_comment(i);
        CString name, value;
        if (!entry.is_valid() || !convertText(entry.get_field_name(), name))
            continue;
        CString text = name;
        if (convertText(entry.get_field_value(), value))
            text += "=" + value;
        if (!text.IsEmpty())
            entries.AddTail(text);
    }
    return 1;
}

int FlacTag::write(JVTag& tag, const CString& path) const {
    CheckedFile file;
    FlacWriteGuard guard;
    if (!file.lockForWriting(tag, path, lockWait()) || !takeGuard(tag, path, file.view(), guard))
        return 0;
    CStringList old;
    if (!readFlacComments(tag, path, file.name(), old))
        return 0;
    CStringArray items;
    if (!mergeComments(tag, old, items))
        return tag.nothingToChange("FlacTag", path);
    CStringList vector;
    vector.AddTail("bogus");
    vector.AddTail("--remove-all-tags");
    for (int i = 0; i < items.GetSize(); ++i) vector.AddTail("--set-tag=" + items[i]);
    // Through a link the file it names is rewritten; a relative name that begins with '-'
    // would be taken for an option.
    const CString target = platform::resolvedPath(path);
    vector.AddTail(target.Left(1) == "-" ? "./" + target : target);
    CString refused;
    if (!platform::mayWrite(target, &refused))
        return tag.fail("FlacTag: " + refused);
    if (!file.stillAt(tag, target))
        return 0;
    char** argv = nullptr;
    const int argc = argvFromList(vector, &argv);
    if (argc == 0)
        return tag.fail("FlacTag: out of memory");
    CString messages;
    const int result = flacedit_run(argc, argv, &messages);
    freeArgv(argc, argv);
    messages.TrimRight();
    if (result != 1)
        return tag.fail("FlacTag: cannot write " + path +
                        (messages.IsEmpty() ? CString() : ": " + editorReason(messages)));
    if (!messages.IsEmpty())
        logger.log("FlacTag:", messages);
    return confirmGuard(tag, path, file.view(), guard);
}

int FlacTag::getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
                    const CString& name) const {
    CheckedFile file;
    if (!file.open(tag, path))
        return 0;
    if (auto picture = findPicture(file.name())) {
        const FLAC__uint32 length = picture->get_data_length();
        *data = new BYTE[length + 1];
        std::memcpy(*data, picture->get_data(), length);
        *len = static_cast<int>(length);
        return 1;
    }
    // A damaged file may still hold a picture that a mended reading finds.
    FlacMetadataWalk walk;
    if (walk.read(file.view())) {
        if (const FlacMetadataWalk::Picture* picture = largestPicture(walk)) {
            *data = new BYTE[picture->data.size() + 1];
            std::memcpy(*data, picture->data.data(), picture->data.size());
            *len = static_cast<int>(picture->data.size());
            return 1;
        }
    }
    return findFolderArt(tag, path, data, len, name);
}

int FlacTag::setArt(JVTag& tag, const CString& path, BYTE** data, int* len) const {
    if (!data || !*data || !len || *len <= 0)
        return tag.fail("FlacTag: no picture to store");
    uint32_t width = 0, height = 0;
    if (!pictureSize(*data, static_cast<size_t>(*len), width, height))
        return tag.fail("FlacTag: the picture is no PNG, JPEG, GIF or BMP image");
    CheckedFile file;
    FlacWriteGuard guard;
    if (!file.lockForWriting(tag, path, lockWait()) || !takeGuard(tag, path, file.view(), guard))
        return 0;
    const CString target = platform::resolvedPath(path);
    CString refused;
    if (!platform::mayWrite(target, &refused))
        return tag.fail("FlacTag: " + refused);
    auto* picture = new FLAC::Metadata::Picture;
    const CString mime = tag.get("mimetype");
    if (!picture->set_mime_type(mime) ||
        !picture->set_data(*data, static_cast<FLAC__uint32>(*len))) {
        delete picture;
        return tag.fail("FlacTag: the picture cannot be stored");
    }
    picture->set_depth(32);
    picture->set_width(width);
    picture->set_height(height);

    FLAC::Metadata::Chain chain;
    if (!chain.is_valid() || !chain.read(target)) {
        delete picture;
        return tag.fail("FlacTag: cannot read the metadata of " + path);
    }
    FLAC::Metadata::Iterator it;
    it.init(chain);
    bool placed = false;
    for (;;) {
        if (it.get_block_type() == FLAC__METADATA_TYPE_PICTURE) {
            placed = it.set_block(picture);  // the chain takes the picture
            break;
        }
        if (!it.next()) {
            placed = it.insert_block_after(picture);
            break;
        }
    }
    if (!placed) {
        delete picture;
        return tag.fail("FlacTag: cannot place the picture in " + path);
    }
    if (!file.stillAt(tag, target))
        return 0;
    // A picture that outgrows the padding makes libFLAC write a new file: it keeps the old
    // one's permissions and owner.
    struct stat before {};
    const bool haveBefore = stat(target, &before) == 0;
    if (!chain.write(true, false))
        return tag.fail("FlacTag: cannot write " + path + ": " +
                        chainStatusText(static_cast<FLAC__Metadata_ChainStatus>(chain.status())));
    if (haveBefore)
        flacedit_restore_file_access(target, before);
    return confirmGuard(tag, path, file.view(), guard);
}

int FlacTag::takeGuard(JVTag& tag, const CString& path, platform::FileView& file,
                       FlacWriteGuard& guard) {
    CString reason;
    if (!guard.take(file, reason))
        return tag.fail("FlacTag: " + path + " is damaged and left as it is: " + reason);
    return 1;
}

int FlacTag::confirmGuard(JVTag& tag, const CString& path, platform::FileView& file,
                          FlacWriteGuard& guard) {
    CString reason;
    if (!guard.confirm(platform::resolvedPath(path), file, reason))
        return tag.fail("FlacTag: " + path + ": " + reason);
    return 1;
}

int FlacTag::argvFromList(const CStringList& list, char*** out) {
    *out = nullptr;
    const int count = list.GetCount();
    if (count == 0)
        return 0;
    auto** argv = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
    if (!argv)
        return 0;
    int made = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        char* copy = strdup(list.GetNext(pos));
        if (!copy)
            break;
        argv[made++] = copy;
    }
    if (made != count) {
        freeArgv(made, argv);
        return 0;
    }
    *out = argv;
    return count;
}

void FlacTag::freeArgv(int count, char** argv) {
    if (!argv)
        return;
    for (int i = 0; i < count; ++i) std::free(argv[i]);
    std::free(argv);
}
