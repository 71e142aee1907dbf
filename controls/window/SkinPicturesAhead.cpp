#include "controls/window/SkinPicturesAhead.h"

#include <system_error>

#include "controls/window/SkinPictureFile.h"
#include "platform/CFileFind.h"
#include "util/Logger.h"

namespace {

// The most the read ahead takes, in bytes of files and of pixels: the shipped skin's pictures
// take about 2 MiB. A skin with more, or with larger pictures, has the rest read as each is
// asked for, and only those the windows draw.
constexpr int64_t kMostBytes = int64_t{32} << 20;

}  // namespace

SkinPicturesAhead::SkinPicturesAhead(const CString& folder) : folder_(folder) {
    try {
        reader_ = std::thread([this] { pictures_ = read(folder_); });
    } catch (const std::system_error& e) {
        logger.log("SkinPicturesAhead: no thread:", e.what());
    }
}

SkinPicturesAhead::~SkinPicturesAhead() {
    if (reader_.joinable())
        reader_.join();
}

SkinPicturesAhead::Pictures SkinPicturesAhead::take() {
    if (reader_.joinable())
        reader_.join();
    return std::move(pictures_);
}

SkinPicturesAhead::Pictures SkinPicturesAhead::read(const CString& folder) {
    Pictures pictures;
    if (folder.IsEmpty())
        return pictures;
    CFileFind finder;
    BOOL more = finder.FindFile(folder + "/*.bmp");
    int64_t taken = 0;
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDirectory() || finder.IsDots() ||
            static_cast<int64_t>(finder.GetLength()) > kMostBytes - taken)
            continue;
        CString reason;
        QImage picture = SkinPictureFile::read(finder.GetFilePath(), &reason);
        const int64_t bytes = picture.sizeInBytes();
        if (picture.isNull() || bytes > kMostBytes - taken)
            continue;
        taken += bytes;
        pictures.emplace(finder.GetFileName().str(), std::move(picture));
    }
    return pictures;
}
