// The skin in force: its definition (SkinDef.jvsd with the user's SkinDefCustom.jvsd over it)
// and its pictures. load() reads the definition; each picture is read from the skin's folder
// the first time a window asks for it and kept until the next load(), so that laying a window
// out again, painting it or hovering over it reads no file. Windows that draw with the skin
// connect to changed(), which load() emits.
//
// The main window owns the skin; the dialogs it opens borrow it. User-interface thread only.
#pragma once

#include <QImage>
#include <QObject>
#include <map>
#include <string>

#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "util/RegistryKey.h"

class Skin : public QObject {
    Q_OBJECT

public:
    Skin() = default;
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    // Reads the definition of the skin in folder and forgets the pictures read before; emits
    // changed(). False when the folder has no definition (the skin is then empty).
    bool load(const CString& folder);
    const CString& folder() const { return folder_; }

    // A number (a colour, a size, a switch) of the definition, or defaultValue.
    DWORD number(const char* key, DWORD defaultValue);
    RegistryKey& definition() { return definition_; }

    // The path of a file of the skin's folder.
    CString file(const char* name) const { return folder_ + "/" + name; }
    // The picture of a .bmp file of the skin's folder, read once; a null image when the file is
    // missing, not a bitmap or cut short (the reason logged the first time).
    const QImage& picture(const char* name);
    // Whether the skin has a usable picture of that name.
    bool hasPicture(const char* name) { return !picture(name).isNull(); }
    // The picture drawn scale times larger (SkinScale), its see-through parts in either key
    // colour; made once for each scale and kept like the picture. The picture itself at 1.
    const QImage& scaledPicture(const char* name, double scale, COLORREF key, COLORREF otherKey);

signals:
    void changed();

private:
    CString folder_;
    RegistryKey definition_;
    std::map<std::string, QImage> pictures_;
    struct ScaledKey {
        std::string name;
        double scale;
        COLORREF key;
        COLORREF otherKey;
        bool operator<(const ScaledKey& other) const;
    };
    std::map<ScaledKey, QImage> scaled_;
};
