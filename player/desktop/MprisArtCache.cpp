#include "player/desktop/MprisArtCache.h"

#include <sys/stat.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cstdlib>
#include <cstring>

#include "platform/PrivateFolder.h"
#include "util/FileUtil.h"
#include "util/Logger.h"

namespace {

// The file ending a viewer expects of the picture's own format.
const char* extensionOf(const std::vector<BYTE>& picture) {
    auto startsWith = [&picture](const char* magic, size_t length) {
        return picture.size() >= length && std::memcmp(picture.data(), magic, length) == 0;
    };
    if (startsWith("\x89PNG", 4))
        return ".png";
    if (startsWith("GIF8", 4))
        return ".gif";
    if (startsWith("BM", 2))
        return ".bmp";
    return ".jpg";
}

}  // namespace

MprisArtCache::MprisArtCache(TrackReader& reader, const CString& folder)
    : reader_(reader), folder_(folder) {}

CString MprisArtCache::defaultFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/')
        return CString(cache) + "/jukovant/art";
    const char* home = std::getenv("HOME");
    return home && *home ? CString(home) + "/.cache/jukovant/art" : CString();
}

CString MprisArtCache::pictureFor(const CString& songFile, const CString& album) {
    std::vector<BYTE> picture;
    if (folder_.IsEmpty() || !reader_.readPicture(songFile, album, picture) || picture.empty())
        return "";
    return keep(picture);
}

CString MprisArtCache::keep(const std::vector<BYTE>& picture) {
    const QByteArray bytes(reinterpret_cast<const char*>(picture.data()),
                           static_cast<qsizetype>(picture.size()));
    const QByteArray name = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    const CString path = folder_ + "/" + name.constData() + extensionOf(picture);
    CString why;
    if (platform::makePrivateFolder(folder_, why)) {
        // Only a regular file under the name is the picture kept before; anything else (a
        // link, which the write sets aside) is written over. The file is replaced as a whole:
        // a desktop never reads half a picture.
        struct stat st {};
        if (lstat(path, &st) == 0 && S_ISREG(st.st_mode))
            return path;
        if (FileUtil::BufferToFile(picture.data(), static_cast<unsigned>(picture.size()), path))
            return path;
        why = "cannot write " + path;
    }
    if (!failureLogged_) {
        failureLogged_ = true;
        logger.write("MPRIS: album art is not shown to the desktop (" + why + ")");
    }
    return "";
}
