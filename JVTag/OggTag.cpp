#include "JVTag/OggTag.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "JVTag/JVTag.h"
#include "JVTag/OggCommentRewriter.h"
#include "JVTag/TextConvert.h"
#include "platform/CStringArray.h"
#include "util/Logger.h"
#include "util/NumberText.h"

namespace {

// An open vorbisfile handle; ov_clear also closes the stdio file it took over.
class VorbisFile {
public:
    VorbisFile() = default;
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;
    ~VorbisFile() {
        if (open_)
            ov_clear(&vf_);
    }

    // Logs and returns false when the file cannot be opened or is not Ogg Vorbis.
    bool open(const CString& path) {
        FILE* file = std::fopen(path, "rb");
        if (!file) {
            logger.log("unable to open " + path);
            return false;
        }
        if (ov_open(file, &vf_, nullptr, 0) < 0) {
            logger.log(path + " does not appear to be an ogg file");
            std::fclose(file);
            return false;
        }
        open_ = true;
        return true;
    }
    OggVorbis_File* get() { return &vf_; }

private:
    OggVorbis_File vf_{};
    bool open_ = false;
};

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

// Closes a stdio file and reports whether everything written to it reached the disk.
bool closeSynced(FILE* file) {
    bool ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

}  // namespace

OggTag::OggTag() { addVorbisCommentKeys(); }

int OggTag::read(JVTag& tag, CString& path, int convert) {
    convertKeys = convert;
    VorbisFile file;
    if (!file.open(path)) {
        convertKeys = 1;
        return 0;
    }
    if (const vorbis_comment* vc = ov_comment(file.get(), -1)) {
        for (int i = 0; i < vc->comments; ++i) {
            CString entry;
            if (!vc->user_comments[i] || !convertComment(vc->user_comments[i], entry))
                continue;
            storeField(tag, entryName(entry), entryValue(entry));
        }
    }
    const double seconds = ov_time_total(file.get(), -1);
    tag.set("TLEN", LongToString(seconds > 0 ? static_cast<long>(seconds * 1000) : 0));
    convertKeys = 1;
    return 1;
}

int OggTag::readOggComments(const CString& path, CStringList& entries) {
    VorbisFile file;
    if (!file.open(path))
        return 0;
    if (const vorbis_comment* vc = ov_comment(file.get(), -1)) {
        for (int i = 0; i < vc->comments; ++i) {
            CString entry;
            if (vc->user_comments[i] && convertComment(vc->user_comments[i], entry)) {
                entries.AddTail(entry);
            }
        }
    }
    return 1;
}

int OggTag::write(JVTag& tag, CString& path) {
    CStringList old;
    if (!readOggComments(path, old))
        return 0;
    FILE* track = std::fopen(path, "rb");
    if (!track) {
        logger.log("unable to open " + path);
        return 0;
    }
    std::unique_ptr<oggcomment_state, RewriterState> state(oggcomment_new_state());
    if (!state || oggcomment_open(state.get(), track) != 0) {
        std::fclose(track);
        logger.log(path + " doesn't appear to be an ogg file");
        return 0;
    }
    vorbis_comment* vc = oggcomment_comments(state.get());
    vorbis_comment_clear(vc);
    vorbis_comment_init(vc);
    CStringArray entries;
    mergeComments(tag, old, entries);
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

    // The new stream goes to a temporary file beside the track, which replaces the track
    // only when it is complete and on the disk: the track is never removed first.
    const CString tmp = path + ".tmpXYZZY";
    FILE* out = std::fopen(tmp, "wb");
    if (!out) {
        std::remove(tmp);
        std::fclose(track);
        logger.log("unable to create temp ogg file");
        return 0;
    }
    struct stat st {};
    if (fstat(fileno(track), &st) == 0)
        fchmod(fileno(out), st.st_mode & 07777);
    const int written = oggcomment_write(state.get(), out);
    std::fclose(track);
    const bool synced = closeSynced(out);
    state.reset();
    if (written != 0 || !synced) {
        if (written == 0)
            logger.log("unable to write temp ogg file " + tmp);
        std::remove(tmp);
        return 0;
    }
    if (std::rename(tmp, path) != 0) {
        logger.log("unable to replace ogg file with temp");
        std::remove(tmp);
        return 0;
    }
    return 1;
}
