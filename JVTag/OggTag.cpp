#include "JVTag/OggTag.h"

#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "JVTag/JVTag.h"
#include "JVTag/OggCommentRewriter.h"
#include "JVTag/OggHeaders.h"
#include "JVTag/OggPageScan.h"
#include "JVTag/PictureSize.h"
#include "JVTag/TextConvert.h"
#include "JVTag/VorbisCommentValues.h"
#include "JVTag/VorbisPicture.h"
#include "platform/AtomicFile.h"
#include "platform/CStringArray.h"
#include "platform/FileView.h"
#include "platform/PathName.h"
#include "util/Logger.h"
#include "util/NumberText.h"
#include "util/String.h"

namespace {

// A reading position in a file view for the C libraries' callbacks. Reads stop at the view's
// end; a read that fails or finds the file cut short reports an error (errno set), never an
// early end, and a library that keeps reading the same bytes runs out of its allowance (a
// few times the file) instead of spinning for ever.
class ViewCursor {
public:
    explicit ViewCursor(platform::FileView& file)
        : file_(file), allowance_(file.size() * 16 + (4u << 20)) {}

    // The bytes read, 0 at the end of the view; SIZE_MAX with errno set on failure.
    size_t read(void* buffer, size_t n) {
        if (n > allowance_) {
            errno = EIO;
            return SIZE_MAX;
        }
        const ssize_t got = file_.readAt(position_, buffer, n);
        if (got < 0)
            return SIZE_MAX;
        position_ += static_cast<uint64_t>(got);
        allowance_ -= static_cast<uint64_t>(got);
        return static_cast<size_t>(got);
    }
    int seek(int64_t offset, int whence) {
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<int64_t>(position_)
                                                  : static_cast<int64_t>(file_.size());
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
            return -1;
        if (offset < -base)
            return -1;
        position_ = static_cast<uint64_t>(base + offset);
        return 0;
    }
    int64_t tell() const { return static_cast<int64_t>(position_); }

private:
    platform::FileView& file_;
    uint64_t position_ = 0;
    uint64_t allowance_;
};

size_t cursorRead(void* buffer, size_t size, size_t count, void* cursor) {
    if (size == 0)
        return 0;
    errno = 0;
    const size_t got = static_cast<ViewCursor*>(cursor)->read(buffer, size * count);
    // vorbisfile takes 0 with errno set for a failed read.
    return got == SIZE_MAX ? 0 : got / size;
}

int cursorSeek(void* cursor, ogg_int64_t offset, int whence) {
    return static_cast<ViewCursor*>(cursor)->seek(offset, whence);
}

long cursorTell(void* cursor) {
    return static_cast<long>(static_cast<ViewCursor*>(cursor)->tell());
}

// The rewriter's read: SIZE_MAX (more than asked for) marks a failed read.
size_t rewriterRead(void* buffer, size_t size, size_t count, void* cursor) {
    if (size == 0)
        return 0;
    const size_t got = static_cast<ViewCursor*>(cursor)->read(buffer, size * count);
    return got == SIZE_MAX ? SIZE_MAX : got / size;
}

size_t rewriterWrite(const void* buffer, size_t size, size_t count, void* out) {
    return static_cast<platform::AtomicFile*>(out)->write(buffer, size * count) ? count : 0;
}

// A vorbisfile handle over a file view; the view stays open and the caller's.
class VorbisFile {
public:
    explicit VorbisFile(platform::FileView& file) : cursor_(file) {}
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    ~VorbisFile() {
        if (open_)
            ov_clear(&vf_);
    }

    bool open() {
        const ov_callbacks callbacks = {cursorRead, cursorSeek, nullptr, cursorTell};
        open_ = ov_open_callbacks(&cursor_, &vf_, nullptr, 0, callbacks) == 0;
        return open_;
    }
    OggVorbis_File* get() { return &vf_; }

private:
    ViewCursor cursor_;
    OggVorbis_File vf_{};
    bool open_ = false;
};

bool openView(JVTag& tag, const CString& path, platform::FileView& file) {
    if (!file.isOpen() && !file.open(path))
        return tag.fail("unable to open " + path + ": " + file.error());
    return true;
}

// Why vorbisfile refuses a file the scan has walked (scanned: whether it found Ogg pages):
// no Ogg file at all, another codec, or Vorbis headers that do not read.
CString refusal(const CString& path, const OggPageScan& scan, bool scanned) {
    if (!scanned)
        return path + " is not an Ogg file: " + scan.error();
    const CString codec = scan.codec();
    if (codec.IsEmpty())
        return path + ": its Ogg stream holds no audio of a codec this program reads";
    if (codec != "Vorbis")
        return path + ": Ogg " + codec + " is not supported";
    return path + ": the Ogg Vorbis headers cannot be read";
}

// Opens vorbisfile on the file (opened here unless it is already); the reason goes to the
// record when either fails.
bool openVorbis(JVTag& tag, const CString& path, platform::FileView& file, VorbisFile& vorbis) {
    if (!openView(tag, path, file))
        return false;
    if (vorbis.open())
        return true;
    OggPageScan scan;
    const bool scanned = scan.scan(file);
    return tag.fail(refusal(path, scan, scanned));
}

// The identification and comment headers of the scan's first stream, parsed by libvorbis;
// false when either is missing or no Vorbis header.
class ScannedHeaders {
public:
    ScannedHeaders() {
        vorbis_info_init(&info_);
        vorbis_comment_init(&comments_);
    }
    ScannedHeaders(const ScannedHeaders&) = delete;
    ScannedHeaders& operator=(const ScannedHeaders&) = delete;
    ~ScannedHeaders() {
        vorbis_comment_clear(&comments_);
        vorbis_info_clear(&info_);
    }

    bool parse(const OggPageScan& scan) {
        const std::string* packets[2] = {&scan.firstPacket(), &scan.secondPacket()};
        for (int i = 0; i < 2; ++i) {
            ogg_packet packet{};
            packet.packet = reinterpret_cast<unsigned char*>(const_cast<char*>(packets[i]->data()));
            packet.bytes = static_cast<long>(packets[i]->size());
            packet.b_o_s = i == 0;
            packet.packetno = i;
            if (packets[i]->empty() || vorbis_synthesis_headerin(&info_, &comments_, &packet) < 0)
                return false;
        }
        return true;
    }
    const vorbis_info& info() const { return info_; }
    const vorbis_comment& comments() const { return comments_; }

private:
    vorbis_info info_;
    vorbis_comment comments_;
};

CString imageLine(const VorbisPicture& picture) {
    CString line;
    line.Format("Image = %s %ux%u %s\r\n", picture.mime.c_str(), picture.width, picture.height,
                picture.description.c_str());
    return line;
}

CString milliseconds(double seconds) {
    return LongToString(seconds > 0 ? static_cast<long>(seconds * 1000) : 0);
}

// A comment converted to the program's text; false when it cannot be converted.
bool convertComment(const char* text, CString& out) {
    char* converted = nullptr;
    if (from_utf8_to_console(text, &converted) != 0)
        return false;
    out = converted;
    std::free(converted);
    return true;
}

struct RewriterState {
    void operator()(oggcomment_state* s) const { oggcomment_clear(s); }
};

}  // namespace

OggTag::OggTag() {
    addVorbisCommentKeys();
}

int OggTag::read(JVTag& tag, const CString& path, int convertKeys) const {
    platform::FileView file;
    if (!openView(tag, path, file))
        return 0;
    // Plainly laid out files are read without setting up a decoder; the rest as vorbisfile
    // reads them.
    {
        OggHeaders headers;
        if (headers.read(file)) {
            // A file cut short, or whose last pages fail their checksums, is read as the scan
            // finds it (its length from the last position stated, as mutagen reads it).
            if (headers.damage()) {
                OggPageScan scan;
                if (scan.scan(file) && scan.damaged())
                    return readScanned(tag, path, scan, convertKeys);
            }
            storeComments(tag, headers.comments(), convertKeys);
            tag.set("TLEN", milliseconds(headers.seconds()));
            if (headers.damage())
                tag.noteDamage("OggTag: " + path + " is damaged (" + headers.damage() +
                               "); its comments are read as they stand");
            return 1;
        }
    }
    VorbisFile vorbis(file);
    if (!vorbis.open()) {
        OggPageScan scan;
        if (!scan.scan(file))
            return tag.fail(refusal(path, scan, false));
        return readScanned(tag, path, scan, convertKeys);
    }
    if (const vorbis_comment* vc = ov_comment(vorbis.get(), -1))
        storeComments(tag, *vc, convertKeys);
    tag.set("TLEN", milliseconds(ov_time_total(vorbis.get(), -1)));
    return 1;
}

int OggTag::readScanned(JVTag& tag, const CString& path, const OggPageScan& scan,
                        int convertKeys) const {
    ScannedHeaders headers;
    if (!headers.parse(scan)) {
        CString reason = refusal(path, scan, true);
        if (scan.damaged())
            reason += " (" + scan.damageText() + ")";
        return tag.fail(reason);
    }
    storeComments(tag, headers.comments(), convertKeys);
    // The length as the last granule position states it, as mutagen reads it.
    const double rate = static_cast<double>(headers.info().rate);
    tag.set("TLEN", milliseconds(scan.lastGranule() > 0 && rate > 0
                                     ? static_cast<double>(scan.lastGranule()) / rate
                                     : 0));
    tag.noteDamage("OggTag: " + path + " is damaged (" +
                   (scan.damaged() ? scan.damageText() : CString("libvorbisfile refuses it")) +
                   "); its comments are read as they stand");
    return 1;
}

void OggTag::storeComments(JVTag& tag, const vorbis_comment& vc, int convertKeys) const {
    VorbisCommentValues values;
    for (int i = 0; i < vc.comments; ++i) {
        CString entry;
        if (!vc.user_comments[i] || !convertComment(vc.user_comments[i], entry))
            continue;
        const CString name = entryName(entry), value = entryValue(entry);
        // A picture is no field: only a raw read keeps its text; a listing names it.
        if (String::toUpper(name) == VorbisPicture::kCommentName && !tag.rawFrames) {
            VorbisPicture picture;
            if (tag.collectInfo && picture.decode(value.str()))
                tag.infoText += imageLine(picture);
            continue;
        }
        storeField(tag, name, value, convertKeys);
        values.add(tagKeyOf(String::toUpper(name), convertKeys), value);
    }
    values.store(tag);
}

int OggTag::getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
                   const CString& name) const {
    JVTag raw;
    {
        TagSwitch keep(raw.rawFrames);
        read(raw, path, 0);
    }
    // Several pictures read joined with "; ", which base64 never holds: the front cover,
    // else the first.
    const CString joined = raw.get(VorbisPicture::kCommentName);
    VorbisPicture chosen;
    for (int i = 1; i <= String::fieldCount(joined, "; "); ++i) {
        VorbisPicture picture;
        if (picture.decode(String::field(joined, "; ", i).str()) && !picture.data.empty() &&
            (chosen.data.empty() || (picture.type == VorbisPicture::kFrontCover &&
                                     chosen.type != VorbisPicture::kFrontCover))) {
            chosen = std::move(picture);
        }
    }
    if (chosen.data.empty() || chosen.data.size() > INT_MAX)
        return findFolderArt(tag, path, data, len, name);
    *data = new BYTE[chosen.data.size() + 1];
    std::memcpy(*data, chosen.data.data(), chosen.data.size());
    *len = static_cast<int>(chosen.data.size());
    return 1;
}

int OggTag::setArt(JVTag& tag, const CString& path, BYTE** data, int* len) const {
    if (!data || !*data || !len || *len <= 0)
        return tag.fail("OggTag: no picture to store");
    VorbisPicture picture;
    if (!pictureSize(*data, static_cast<size_t>(*len), picture.width, picture.height))
        return tag.fail("OggTag: the picture is no PNG, JPEG, GIF or BMP image");
    picture.mime = tag.get("mimetype").str();
    picture.depth = 32;
    picture.data.assign(reinterpret_cast<const char*>(*data), static_cast<size_t>(*len));
    // Written as a field of a record of its own: it replaces the file's pictures, and the
    // record's other keys (the picture's type) never reach the file.
    JVTag comment(path);
    comment.set(VorbisPicture::kCommentName, CString(picture.encode()));
    if (!write(comment, path))
        return tag.fail(comment.lastError());
    return 1;
}

int OggTag::readOggComments(JVTag& tag, const CString& path, platform::FileView& file,
                            CStringList& entries) const {
    VorbisFile vorbis(file);
    if (!openVorbis(tag, path, file, vorbis))
        return 0;
    if (const vorbis_comment* vc = ov_comment(vorbis.get(), -1)) {
        for (int i = 0; i < vc->comments; ++i) {
            CString entry;
            if (vc->user_comments[i] && convertComment(vc->user_comments[i], entry))
                entries.AddTail(entry);
        }
    }
    return 1;
}

int OggTag::write(JVTag& tag, const CString& path) const {
    // The check, the old comments and the rewrite read the same view of the file.
    platform::FileView file;
    if (!openView(tag, path, file))
        return 0;
    // The rewrite would drop pages whose checksums fail and close the gaps between pages:
    // a damaged file is left as it is.
    OggPageScan scan;
    if (!scan.scan(file))
        return tag.fail(refusal(path, scan, false));
    if (scan.damaged())
        return tag.fail(path + " is damaged (" + scan.damageText() + "); it is not rewritten");
    if (scan.extraBytes() > 0) {
        logger.log("OggTag: " + path + ": the rewrite leaves out " +
                   LongToString(static_cast<long>(scan.extraBytes())) +
                   " bytes before the first page or after the last");
    }
    CStringList old;
    if (!readOggComments(tag, path, file, old))
        return 0;
    CStringArray entries;
    if (!mergeComments(tag, old, entries))
        return tag.nothingToChange("OggTag", path);
    ViewCursor input(file);
    std::unique_ptr<oggcomment_state, RewriterState> state(oggcomment_new_state());
    if (!state ||
        oggcomment_open_callbacks(state.get(), &input, rewriterRead, rewriterWrite) != 0) {
        CString reason = path + " cannot be rewritten";
        if (state && state->lastError)
            reason += CString(": ") + state->lastError;
        return tag.fail(reason);
    }
    vorbis_comment* vc = oggcomment_comments(state.get());
    vorbis_comment_clear(vc);
    vorbis_comment_init(vc);
    for (int i = 0; i < entries.GetSize(); ++i) {
        const CString value = entryValue(entries[i]);
        char* utf8 = nullptr;
        CString comment = entryName(entries[i]) + "=";
        if (!value.IsEmpty() && to_utf8_from_local(value, &utf8) == 0) {
            comment += utf8;
            std::free(utf8);
        }
        vorbis_comment_add(vc, comment.c_str());
    }

    // The new stream goes to a temporary file beside the track (beside the file a link
    // names), which replaces it only when complete and on the disk.
    platform::AtomicFile out(platform::resolvedPath(path));
    out.expectTarget(platform::stampOf(file.status()));
    if (!out.openWritable())
        return tag.fail("unable to create temp ogg file: " + out.error());
    if (oggcomment_write(state.get(), &out) != 0) {
        CString reason = "unable to write temp ogg file for " + path;
        if (!out.error().IsEmpty())
            reason += ": " + out.error();
        else if (state->lastError)
            reason += CString(": ") + state->lastError;
        return tag.fail(reason);
    }
    if (!out.commit())
        return tag.fail("unable to replace ogg file with temp: " + out.error());
    return 1;
}
