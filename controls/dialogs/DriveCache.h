// The folder chooser's list of drives: "/", the home folder and the mounted volumes, kept in
// the file JukovantCachedDrives of the data folder so that a chooser need not ask every
// volume for its label. The file is a string array in the archive form of the folder lists
// (platform/CArchive.h), one entry a drive: root + "," + "(" + root + ") " + label, UTF-8.
// A file that is not exactly that form is damaged: it is never trusted, and the drives are
// scanned again.
#pragma once

#include <string>
#include <vector>

#include "platform/CString.h"

class DriveCache {
public:
    struct Drive {
        CString root;  // the folder the tree opens, e.g. "/" or "/media/usb"
        CString text;  // the tree's text: "(" + root + ") " + label
        bool operator==(const Drive&) const = default;
    };

    static Drive makeDrive(const CString& root, const CString& label);
    static CString entry(const Drive& drive) { return drive.root + "," + drive.text; }
    // Splits an entry; false when it is not root + ",(" + root + ") " + label.
    static bool parseEntry(const CString& entry, Drive& drive);

    static std::string encode(const std::vector<Drive>& drives);
    // false, with drives untouched and the reason in error, for anything but a whole,
    // well-formed archive of well-formed entries.
    static bool decode(const std::string& bytes, std::vector<Drive>& drives, CString& error);

    // The cache file of a data folder; "" for an empty folder (no cache is kept).
    static CString path(const CString& dataFolder);
    // false when the file is missing, unreadable or damaged (logged).
    static bool read(const CString& file, std::vector<Drive>& drives);
    // Replaces the file atomically; false (logged) when it cannot be written.
    static bool write(const CString& file, const std::vector<Drive>& drives);

    // The drives of this machine now: "/", the home folder, then the mounted volumes that
    // hold user files (no kernel or runtime file systems), in order of their roots.
    static std::vector<Drive> scan();
};
