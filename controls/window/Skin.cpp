#include "controls/window/Skin.h"

#include <tuple>

#include "config/SkinDefinition.h"
#include "controls/window/SkinPictureFile.h"
#include "controls/window/SkinScale.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

bool Skin::load(const CString& folder) {
    folder_ = folder;
    pictures_.clear();
    scaled_.clear();
    const bool read = SkinDefinition::read(folder, definition_);
    emit changed();
    return read;
}

DWORD Skin::number(const char* key, DWORD defaultValue) {
    return definition_.readDWORD(key, defaultValue);
}

const QImage& Skin::picture(const char* name) {
    const auto found = pictures_.find(name);
    if (found != pictures_.end())
        return found->second;
    CString reason;
    const CString path = file(name);
    QImage picture;
    // A picture the skin does not have is usual (a skin need not draw every part).
    if (FileUtil::Exists(path)) {
        picture = SkinPictureFile::read(path, &reason);
        if (picture.isNull())
            logger.write("Skin: the picture", path, reason);
    }
    return pictures_.emplace(name, std::move(picture)).first->second;
}

bool Skin::ScaledKey::operator<(const ScaledKey& other) const {
    return std::tie(name, scale, key, otherKey) <
           std::tie(other.name, other.scale, other.key, other.otherKey);
}

const QImage& Skin::scaledPicture(const char* name, double scale, COLORREF key, COLORREF otherKey) {
    const QImage& own = picture(name);
    if (scale == 1 || own.isNull())
        return own;
    ScaledKey index{name, scale, key, otherKey};
    const auto found = scaled_.find(index);
    if (found != scaled_.end())
        return found->second;
    QImage scaled = scaleSkinPicture(own, scale, key, otherKey);
    return scaled_.emplace(std::move(index), std::move(scaled)).first->second;
}
