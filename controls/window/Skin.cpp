/*
 * Serves the skin's pictures from two caches, one at their own size and one scaled, each held
 * under a byte limit. picture() fills the first from images read ahead or from the file, and
 * scaledPicture() builds on it to fill the second. load() resets both, so it must come before
 * takeAhead(), whose pictures it would otherwise drop. Returned references point into these maps,
 * where later insertions do not move them.
 */
#include "controls/window/Skin.h"

#include <tuple>

#include "controls/window/SkinPictureFile.h"
#include "controls/window/SkinScale.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

double inMiB(int64_t bytes) {
    return static_cast<double>(bytes) / Skin::kMiB;
}

}  // namespace

void Skin::load(const CString& folder, const RegistryKey& definition) {
    folder_ = folder;
    pictures_.clear();
    ahead_.clear();
    ownBytes_ = 0;
    scaled_.clear();
    scaledAt_ = 1;
    toldUnscaled_.clear();
    definition_.setFile(file("SkinDef.jvsd"));
    definition_.copyFrom(definition);
    // Emitted last, so that connected windows asking for pictures or numbers get the new skin's.
    emit changed();
}

DWORD Skin::number(const char* key, DWORD defaultValue) {
    return definition_.readDWORD(key, defaultValue);
}

const QImage& Skin::picture(const char* name) {
    const auto found = pictures_.find(name);
    // Null images are kept as well, so a missing or refused picture is not looked for, or logged,
    // again.
    if (found != pictures_.end())
        return found->second;
    CString reason;
    const CString path = file(name);
    QImage picture;
    const auto early = ahead_.find(name);
    if (early != ahead_.end()) {
        picture = std::move(early->second);
        ahead_.erase(early);
    } else if (FileUtil::Exists(path)) {
        // A picture the skin does not have is usual (a skin need not draw every part).
        picture = SkinPictureFile::read(path, &reason);
        if (picture.isNull())
            logger.write("Skin: the picture", path, reason);
    }
    const int64_t bytes = picture.sizeInBytes();
    // Compares with the room left: at a limit of 512 MiB with 500 taken, a picture of 13 MiB is
    // refused. The image is then made null and adds 0 bytes below, so ownBytes_ stays within the
    // limit.
    if (bytes > limits_.own - ownBytes_) {
        CString line;
        line.Format(
            "Skin: %s is not drawn: it takes %.1f MiB, and the skin's pictures may take "
            "%.1f MiB in all (%.1f MiB taken)",
            path.c_str(), inMiB(bytes), inMiB(limits_.own), inMiB(ownBytes_));
        logger.write(line);
        picture = QImage();
    }
    ownBytes_ += picture.sizeInBytes();
    return pictures_.emplace(name, std::move(picture)).first->second;
}

void Skin::takeAhead(const CString& folder, std::map<std::string, QImage> pictures) {
    if (folder == folder_)
        ahead_ = std::move(pictures);
}

bool Skin::ScaledKey::operator<(const ScaledKey& other) const {
    return std::tie(name, key, otherKey) < std::tie(other.name, other.key, other.otherKey);
}

const QImage& Skin::scaledPicture(const char* name, double scale, COLORREF key, COLORREF otherKey) {
    const QImage& own = picture(name);
    // Written as !(scale > 0) so that NaN is caught along with zero and negative scales.
    if (scale == 1 || !(scale > 0) || own.isNull())
        return own;
    if (scale != scaledAt_) {
        // Ends the life of references handed out at the previous scale; own lies in pictures_ and
        // is not affected.
        scaled_.clear();
        scaledAt_ = scale;
    }
    ScaledKey index{name, key, otherKey};
    const auto found = scaled_.find(index);
    if (found != scaled_.end())
        return found->second;
    // Weighed before scaling: making the copy is what costs the memory and the time.
    const QSize size = scaledSize(own.size(), scale);
    // Four bytes a pixel, multiplied in 64 bits: a copy of 32768x32768 takes 4 GiB, which would
    // overflow an int.
    const int64_t bytes = int64_t{size.width()} * size.height() * 4;
    // A refusal is not stored, so each later call weighs the copy again.
    if (bytes > limits_.scaled - scaledBytes()) {
        tellUnscaled(name, scale, size, bytes);
        return own;
    }
    QImage scaled = scaleSkinPicture(own, scale, key, otherKey);
    return scaled_.emplace(std::move(index), std::move(scaled)).first->second;
}

int64_t Skin::scaledBytes() const {
    int64_t bytes = 0;
    for (const auto& [index, copy] : scaled_) bytes += copy.sizeInBytes();
    return bytes;
}

void Skin::tellUnscaled(const char* name, double scale, const QSize& size, int64_t bytes) {
    // emplace() reports false for a name and scale already told, which keeps repeated paints from
    // filling the log.
    if (!toldUnscaled_.emplace(name, scale).second)
        return;
    CString line;
    line.Format(
        "Skin: %s is drawn unscaled: scaled %.2f times, to %dx%d, it would take %.1f MiB, "
        "and the skin's scaled pictures may take %.1f MiB in all (%.1f MiB taken)",
        file(name).c_str(), scale, size.width(), size.height(), inMiB(bytes), inMiB(limits_.scaled),
        inMiB(scaledBytes()));
    logger.write(line);
}
