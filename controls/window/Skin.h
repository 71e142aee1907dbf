// The skin in force: its definition (SkinDef.jvsd with the user's SkinDefCustom.jvsd over it)
// and its pictures. load() takes the definition as the settings read it (CConfigDisplay reads
// it, once for each change of the skin); each picture is read from the skin's folder the first
// time a window asks for it and kept until the next load(), so that laying a window out again,
// painting it or hovering over it reads no file. Windows that draw with the skin connect to
// changed(), which load() emits, and dress themselves again from it: the main window and the
// dialogs open over it.
//
// A skin is outside input, and one bitmap may be as large as the reader takes (DIBSection:
// 8192x8192 is 256 MiB in memory, 4 GiB drawn at the largest scale). So the skin's memory has
// two caps (Limits): the pictures as read, all together, and the copies drawn larger, all
// together. A picture past the first cap is not drawn; one whose copy would pass the second is
// drawn at its own size. Either is said once in the log. Only the copies of one scale are
// kept: asking at another scale forgets those of the last, so a window that changes its scale
// does not pile up copies.
//
// The main window owns the skin; the dialogs it opens borrow it. User-interface thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "util/RegistryKey.h"

class Skin : public QObject {
    Q_OBJECT

public:
    // What the skin's pictures may take, in bytes of pixels.
    struct Limits {
        int64_t own;     // the pictures as read, all together
        int64_t scaled;  // the copies drawn at a scale other than 1, all together
    };
    // Real skins stay far below both. A skin drawn for a 1920x1080 window at 200 % fills a
    // 3840x2160 screen, 31.6 MiB of pixels: its main background scaled takes that much, the
    // panels' backgrounds at most as much again, and the control box with its buttons less;
    // three such screens, 96 MiB, hold it with room. All the pictures of the shipped skin take
    // 7.6 MiB scaled at 200 % and 30 MiB at 400 %, the largest scale. Unscaled, 512 MiB holds
    // four 24-megapixel photographs as backgrounds with the buttons, or sixteen screens of
    // 3840x2160, or one of the largest bitmaps the reader takes (256 MiB) with the rest.
    static constexpr int64_t kMiB = int64_t{1} << 20;
    static constexpr Limits kLimits{512 * kMiB, 96 * kMiB};

    Skin() : Skin(kLimits) {}
    // Tests pass small limits.
    explicit Skin(const Limits& limits) : limits_(limits) {}
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Makes the skin in folder, with a copy of definition, the skin in force and forgets the
    // pictures read before; emits changed(). An empty definition is a skin of defaults.
    void load(const CString& folder, const RegistryKey& definition);
    const CString& folder() const { return folder_; }

    // A number (a colour, a size, a switch) of the definition, or defaultValue.
    DWORD number(const char* key, DWORD defaultValue);
    RegistryKey& definition() { return definition_; }

    // The path of a file of the skin's folder.
    CString file(const char* name) const { return folder_ + "/" + name; }
    // The picture of a .bmp file of the skin's folder, read once; a null image when the file is
    // missing, not a bitmap, cut short or past Limits::own with the pictures read before (the
    // reason logged the first time). Valid until the next load().
    const QImage& picture(const char* name);
    // Pictures of folder read ahead (SkinPicturesAhead), for picture() to take instead of
    // reading their files; dropped unless folder is the skin's. Until the next load().
    void takeAhead(const CString& folder, std::map<std::string, QImage> pictures);
    // Whether the skin has a usable picture of that name.
    bool hasPicture(const char* name) { return !picture(name).isNull(); }
    // The picture drawn scale times larger (SkinScale), its see-through parts in either key
    // colour; made once and kept while the scale stays. The picture itself at 1, and when the
    // copy would take the copies kept past Limits::scaled. Valid until the next load() or a
    // call at another scale.
    const QImage& scaledPicture(const char* name, double scale, COLORREF key, COLORREF otherKey);
    // The bytes of the copies kept now.
    int64_t scaledBytes() const;

signals:
    void changed();

private:
    // Logs, once a picture and scale, that name is drawn at its own size.
    void tellUnscaled(const char* name, double scale, const QSize& size, int64_t bytes);

    Limits limits_;
    CString folder_;
    RegistryKey definition_;
    std::map<std::string, QImage> pictures_;
    std::map<std::string, QImage> ahead_;
    int64_t ownBytes_ = 0;
    struct ScaledKey {
        std::string name;
        COLORREF key;
        COLORREF otherKey;
        bool operator<(const ScaledKey& other) const;
    };
    double scaledAt_ = 1;  // the scale of every copy in scaled_
    std::map<ScaledKey, QImage> scaled_;
    std::set<std::pair<std::string, double>> toldUnscaled_;
};
