/*
 * Builds the list of input devices by scanning two folders under one root, which setRoot() changes
 * for the whole program. Each path found goes through entry(), which opens the device briefly to
 * ask for its name. A device with a by-id link appears twice, once under the link and once under
 * its event path.
 */
#include "remote/LinuxInputDevices.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/FileOpen.h"

namespace {

constexpr const char* kDefaultRoot = "/dev/input";
CString rootFolder = kDefaultRoot;

// The entries of a folder whose names pass keep, without "." and "..".
std::vector<std::string> names(const CString& folder, bool (*keep)(const std::string&)) {
    std::vector<std::string> found;
    // A folder that cannot be opened gives an empty list, so a system without by-id still lists
    // its event devices.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && keep(name))
            found.push_back(name);
    }
    closedir(dir);
    return found;
}

bool anyName(const std::string&) {
    return true;
}

bool eventName(const std::string& name) {
    // At least one digit and nothing but digits must follow "event", which the number sort in
    // list() relies on.
    return name.size() > 5 && name.compare(0, 5, "event") == 0 &&
           name.find_first_not_of("0123456789", 5) == std::string::npos;
}

LinuxInputDevices::Entry entry(const CString& path) {
    const CString name = LinuxInputDevices::deviceName(path);
    return {path, name.IsEmpty() ? path : path + "  (" + name + ")"};
}

}  // namespace

std::vector<LinuxInputDevices::Entry> LinuxInputDevices::list() {
    std::vector<Entry> devices;
    const CString byId = rootFolder + "/by-id";
    std::vector<std::string> links = names(byId, anyName);
    std::sort(links.begin(), links.end());
    for (const std::string& link : links) {
        // Only the names of event devices: by-id also names the old mouse and joystick ones.
        const CString path = byId + "/" + link.c_str();
        char target[PATH_MAX];
        // realpath() fails on a link whose target is gone, and such a link is left out.
        if (realpath(path.c_str(), target) &&
            eventName(std::filesystem::path(target).filename().string()))
            devices.push_back(entry(path));
    }

    std::vector<std::string> events = names(rootFolder, eventName);
    std::sort(events.begin(), events.end(), [](const std::string& a, const std::string& b) {
        // Compared as numbers, since as text event10 would come before event2.
        return std::strtol(a.c_str() + 5, nullptr, 10) < std::strtol(b.c_str() + 5, nullptr, 10);
    });
    for (const std::string& event : events)
        devices.push_back(entry(rootFolder + "/" + event.c_str()));
    return devices;
}

CString LinuxInputDevices::deviceName(const CString& path) {
    const int fd = platform::openFile(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return "";
    char name[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and ends even a name that
    // fills the rest.
    const int got = ioctl(fd, EVIOCGNAME(sizeof name - 1), name);
    ::close(fd);
    return got > 0 ? CString(name) : CString();
}

void LinuxInputDevices::setRoot(const CString& root) {
    rootFolder = root.IsEmpty() ? CString(kDefaultRoot) : root;
}

CString LinuxInputDevices::root() {
    return rootFolder;
}
