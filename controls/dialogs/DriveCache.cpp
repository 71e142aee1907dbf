/*
 * Builds the list of drives a folder chooser offers and keeps it as a small archive file. scan
 * asks the system and gives the fresh list; write encodes it into the file, and read brings it
 * back through decode and parseEntry. A false from read leaves the caller's list as it was, so the
 * caller can fall back on scan. The functions share no state: the list, the file name and the
 * error text are passed in and out.
 */
#include "controls/dialogs/DriveCache.h"

#include <QDir>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "controls/window/WinMapping.h"
#include "platform/AtomicFile.h"
#include "platform/CArchive.h"
#include "util/Logger.h"

namespace {

constexpr const char* kFileName = "JukovantCachedDrives";

// Volumes that are kernel interfaces or runtime scratch, never a place for music.
bool isSystemVolume(const QStorageInfo& volume) {
    // The type is tested first; the path test below catches system mounts on ordinary file
    // systems, such as a disk partition at /boot.
    static const std::set<QByteArray> kPseudo = {
        "proc",    "sysfs",    "devtmpfs",   "devpts",   "tmpfs",   "cgroup",
        "cgroup2", "pstore",   "securityfs", "debugfs",  "tracefs", "configfs",
        "fusectl", "mqueue",   "hugetlbfs",  "bpf",      "autofs",  "binfmt_misc",
        "overlay", "squashfs", "nsfs",       "efivarfs", "ramfs",   "rpc_pipefs"};
    if (kPseudo.count(volume.fileSystemType()))
        return true;
    const QString root = volume.rootPath();
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib"}) {
        const QString prefix = QString::fromLatin1(system);
        // The added "/" keeps a root such as /devices from counting as /dev. Under /run, a
        // removable volume like /run/media/user/usb is let through.
        if (root == prefix || root.startsWith(prefix + "/"))
            return !root.startsWith("/run/media/");
    }
    return false;
}

}  // namespace

// The root is repeated inside the text because parseEntry finds the end of the root by that
// repetition. With an empty label the text still ends in the space that parseEntry expects.
DriveCache::Drive DriveCache::makeDrive(const CString& root, const CString& label) {
    return Drive{root, "(" + root + ") " + label};
}

// A root may itself hold commas, so each comma is tried until the text after it repeats the text
// before it. For "/a,b,(/a,b) X" the first comma gives root "/a", which "b,(" does not repeat; the
// second gives "/a,b" and matches. On failure drive is untouched.
bool DriveCache::parseEntry(const CString& entry, Drive& drive) {
    const std::string& text = entry.str();
    for (size_t comma = text.find(','); comma != std::string::npos;
         comma = text.find(',', comma + 1)) {
        const std::string root = text.substr(0, comma);
        const std::string head = ",(" + root + ") ";
        if (!root.empty() && root[0] == '/' && text.compare(comma, head.size(), head) == 0) {
            drive.root = CString(root);
            drive.text = CString(text.substr(comma + 1));
            return true;
        }
    }
    return false;
}

std::string DriveCache::encode(const std::vector<Drive>& drives) {
    CStringArray entries;
    for (const Drive& drive : drives) entries.Add(entry(drive));
    return CArchive::Encode(entries);
}

bool DriveCache::decode(const std::string& bytes, std::vector<Drive>& drives, CString& error) {
    CStringArray entries;
    if (!CArchive::Decode(bytes, entries, error))
        return false;
    // Trailing bytes or a UTF-16 element are not this file's form.
    if (CArchive::Encode(entries) != bytes) {
        error = "unexpected bytes after the last entry or an element in another text form";
        return false;
    }
    std::vector<Drive> parsed;
    for (int i = 0; i < entries.GetSize(); ++i) {
        Drive drive;
        if (!parseEntry(entries[i], drive)) {
            error = "entry " + CString(std::to_string(i)) + " is not a drive: " + entries[i];
            return false;
        }
        parsed.push_back(drive);
    }
    // scan puts "/" in first, so an empty list cannot have come from it and counts as damage.
    if (parsed.empty()) {
        error = "no drives";
        return false;
    }
    drives = std::move(parsed);
    return true;
}

CString DriveCache::path(const CString& dataFolder) {
    return dataFolder.IsEmpty() ? CString() : dataFolder + "/" + kFileName;
}

bool DriveCache::read(const CString& file, std::vector<Drive>& drives) {
    if (file.IsEmpty())
        return false;
    std::string bytes;
    CString reason;
    // errno has to be looked at before another call can overwrite it.
    if (!platform::readWholeFile(file, bytes, &reason)) {
        // A missing list is usual: it is built on first use.
        if (errno != ENOENT)
            logger.write("Cannot read the drive list", file + ":", reason);
        return false;
    }
    CString error;
    if (!decode(bytes, drives, error)) {
        logger.write("The drive list " + file + " is damaged and is built again:", error);
        return false;
    }
    return true;
}

bool DriveCache::write(const CString& file, const std::vector<Drive>& drives) {
    if (file.IsEmpty())
        return false;
    platform::AtomicFile out(file.c_str());
    // The steps stop at the first failure; without the commit the write has not succeeded.
    if (!out.open() || !out.write(encode(drives)) || !out.commit()) {
        logger.write("Cannot write the drive list " + file + ":", out.error());
        return false;
    }
    return true;
}

std::vector<DriveCache::Drive> DriveCache::scan() {
    std::vector<Drive> drives;
    std::set<std::string> roots;
    // The first entry for a cleaned path wins: "/" turning up again among the volumes is dropped,
    // and a home folder on its own mount keeps the label "Home".
    auto add = [&](const QString& root, const QString& label) {
        const CString path = fromQString(QDir::cleanPath(root));
        if (path.IsEmpty() || !roots.insert(path.str()).second)
            return;
        drives.push_back(makeDrive(path, fromQString(label)));
    };
    add("/", QStorageInfo::root().name());
    add(QDir::homePath(), "Home");
    std::vector<std::pair<QString, QString>> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || isSystemVolume(volume))
            continue;
        volumes.emplace_back(volume.rootPath(), volume.name());
    }
    // Pairs sort by root, then by label, so the order does not depend on the order of mounting.
    std::sort(volumes.begin(), volumes.end());
    for (const auto& [root, label] : volumes) add(root, label);
    return drives;
}
