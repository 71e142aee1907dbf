#include "controls/window/SkinPicturesAhead.h"

#include <system_error>

#include "controls/window/SkinPictureFile.h"
#include "platform/CFileFind.h"
#include "util/Logger.h"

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
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDirectory() || finder.IsDots())
            continue;
        CString reason;
        QImage picture = SkinPictureFile::read(finder.GetFilePath(), &reason);
        if (!picture.isNull())
            pictures.emplace(finder.GetFileName().str(), std::move(picture));
    }
    return pictures;
}
