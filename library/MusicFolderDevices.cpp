/*
 * Remembers which device each music folder was on, and compares that with the device a lookup
 * gives now. The record lives in a map keyed by the folder's exact text, which read fills from the
 * data folder and write saves as a whole. Changes by record and keepOnly reach the disk only
 * through write.
 */
#include "library/MusicFolderDevices.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/AtomicFile.h"
#include "util/Logger.h"

MusicFolderDevices::MusicFolderDevices(Lookup lookup)
    : lookup_(lookup ? std::move(lookup) : Lookup(statDevice)) {}

bool MusicFolderDevices::statDevice(const CString& folder, uint64_t& device) {
    struct stat st {};
    if (stat(folder, &st) != 0)
        return false;
    device = static_cast<uint64_t>(st.st_dev);
    return true;
}

CString MusicFolderDevices::pathIn(const CString& dataFolder) {
    return dataFolder + "/" + kFileName;
}

void MusicFolderDevices::read(const CString& dataFolder) {
    // Cleared first, so a missing or unreadable file leaves an empty record and not the previous
    // folder's.
    devices_.clear();
    const CString path = pathIn(dataFolder);
    std::string text;
    struct stat st {};
    if (stat(path, &st) != 0)
        return;
    CString error;
    if (!platform::readWholeFile(path, text, &error)) {
        logger.write("Cannot read the devices of the music folders:", error);
        return;
    }
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        // The first tab separates the two parts, so a folder name may itself contain tabs.
        const size_t tab = line.find('\t');
        char* rest = nullptr;
        // strtoull sets errno on overflow but doesn't reset it, so an old error would condemn a
        // good line.
        errno = 0;
        const unsigned long long device =
            tab == std::string::npos ? 0 : std::strtoull(line.c_str(), &rest, 10);
        // The number must end exactly at the tab: "12x" before it stops at the x and the line is
        // skipped.
        if (tab == 0 || tab == std::string::npos || errno != 0 || rest != line.c_str() + tab ||
            tab + 1 == line.size()) {
            if (!line.empty())
                logger.write("A damaged line of", path, "is skipped");
            continue;
        }
        devices_[line.substr(tab + 1)] = static_cast<uint64_t>(device);
    }
}

bool MusicFolderDevices::write(const CString& dataFolder) const {
    std::string text;
    for (const auto& [folder, device] : devices_)
        text += std::to_string(device) + "\t" + folder + "\n";
    CString error;
    if (platform::writeFileAtomically(pathIn(dataFolder), text, &error))
        return true;
    logger.write("Cannot save the devices of the music folders:", error);
    return false;
}

bool MusicFolderDevices::moved(const CString& folder) const {
    const auto known = devices_.find(folder.str());
    uint64_t now = 0;
    // An unrecorded folder or a failed lookup counts as not moved.
    return known != devices_.end() && lookup_(folder, now) && now != known->second;
}

void MusicFolderDevices::record(const CString& folder) {
    uint64_t device = 0;
    // A name with a line break could not be read back from the record.
    if (folder.Find('\n') < 0 && !folder.IsEmpty() && lookup_(folder, device))
        devices_[folder.str()] = device;
}

void MusicFolderDevices::keepOnly(const CStringArray& folders) {
    std::set<std::string> wanted;
    for (int i = 0; i < folders.GetSize(); ++i) wanted.insert(folders[i].str());
    // Names must match byte for byte, and an empty list forgets every folder.
    std::erase_if(devices_, [&](const auto& entry) { return !wanted.count(entry.first); });
}
