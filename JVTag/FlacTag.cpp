#include "JVTag/FlacTag.h"

#include <FLAC++/metadata.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "JVTag/JVTag.h"
#include "JVTag/PictureSize.h"
#include "JVTag/TextConvert.h"
#include "JVTag/flacedit/FlacEditRun.h"
#include "platform/CStringArray.h"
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

// Whether the file is a FLAC file whose metadata libFLAC can read.
bool isReadableFlac(const CString& path) {
    FLAC::Metadata::StreamInfo info;
    return FLAC::Metadata::get_streaminfo(path, info);
}

}  // namespace

FlacTag::FlacTag() { addVorbisCommentKeys(); }

int FlacTag::read(JVTag& tag, CString& path, int convert) {
    convertKeys = convert;
    FLAC::Metadata::VorbisComment* raw = nullptr;
    if (!FLAC::Metadata::get_tags(path, raw)) {
        convertKeys = 1;
        return 0;
    }
    std::unique_ptr<FLAC::Metadata::VorbisComment> comments(raw);
    tag.set("FILE", path);
    for (unsigned i = 0; i < comments->get_num_comments(); ++i) {
        const FLAC::Metadata::VorbisComment::Entry entry = comments->get_comment(i);
        CString name, value;
        if (!entry.is_valid() || !convertText(entry.get_field_name(), name) ||
            !convertText(entry.get_field_value(), value)) {
            continue;
        }
        storeField(tag, name, value);
    }
    FLAC::Metadata::StreamInfo info;
    if (FLAC::Metadata::get_streaminfo(path, info) && info.get_sample_rate() != 0 &&
        info.get_total_samples() != 0) {
        const uint64_t seconds = info.get_total_samples() / info.get_sample_rate();
        CString length;
        length.Format("%llu", static_cast<unsigned long long>(seconds * 1000));
        tag.set("TLEN", length);
    }
    if (tag.collectInfo) {
        if (auto picture = findPicture(path)) {
            CString line;
            line.Format("Image = %s %ux%u %s\r\n", picture->get_mime_type(), picture->get_width(),
                        picture->get_height(),
                        reinterpret_cast<const char*>(picture->get_description()));
            tag.infoText += line;
        }
    }
    convertKeys = 1;
    return 1;
}

int FlacTag::readFlacComments(const CString& path, CStringList& entries) {
    FLAC::Metadata::VorbisComment* raw = nullptr;
    if (!FLAC::Metadata::get_tags(path, raw))
        return isReadableFlac(path) ? 1 : 0;
    std::unique_ptr<FLAC::Metadata::VorbisComment> comments(raw);
    for (unsigned i = 0; i < comments->get_num_comments(); ++i) {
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

int FlacTag::write(JVTag& tag, CString& path) {
    CStringList old;
    if (!readFlacComments(path, old))
        return 0;
    CStringArray items;
    mergeComments(tag, old, items);
    CStringList vector;
    vector.AddTail("bogus");
    vector.AddTail("--remove-all-tags");
    for (int i = 0; i < items.GetSize(); ++i) vector.AddTail("--set-tag=" + items[i]);
    // A relative name that begins with '-' would be taken for an option.
    vector.AddTail(path.Left(1) == "-" ? "./" + path : path);
    char** argv = nullptr;
    const int argc = argvFromList(vector, &argv);
    if (argc == 0)
        return 0;
    const int result = flacedit_run(argc, argv);
    freeArgv(argc, argv);
    return result == 1 ? 1 : 0;
}

int FlacTag::getArt(JVTag& tag, CString& path, BYTE** data, int* len, CString& name) {
    if (auto picture = findPicture(path)) {
        const FLAC__uint32 length = picture->get_data_length();
        *data = new BYTE[length + 1];
        std::memcpy(*data, picture->get_data(), length);
        *len = static_cast<int>(length);
        return 1;
    }
    return findFolderArt(tag, path, data, len, name);
}

int FlacTag::setArt(JVTag& tag, CString& path, BYTE** data, int* len) {
    if (!data || !*data || !len || *len <= 0)
        return 0;
    uint32_t width = 0, height = 0;
    if (!pictureSize(*data, static_cast<size_t>(*len), width, height))
        return 0;
    auto* picture = new FLAC::Metadata::Picture;
    const CString mime = tag.get("mimetype");
    if (!picture->set_mime_type(mime) ||
        !picture->set_data(*data, static_cast<FLAC__uint32>(*len))) {
        delete picture;
        return 0;
    }
    picture->set_depth(32);
    picture->set_width(width);
    picture->set_height(height);

    FLAC::Metadata::Chain chain;
    if (!chain.is_valid() || !chain.read(path)) {
        delete picture;
        return 0;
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
        return 0;
    }
    return chain.write(true, false) ? 1 : 0;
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
