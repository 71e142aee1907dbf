// The device (st_dev) each music folder was on when a scan last walked it, kept in the data
// folder as Jukovant.jvdevs: one line per folder, the device number in decimal, a tab, the
// folder. A folder that is now on another device than the one recorded is most likely the
// empty mount point of a disk that is not mounted (or a different disk): the scans then keep
// its songs instead of dropping them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/CString.h"
#include "platform/CStringArray.h"

class MusicFolderDevices {
public:
    static constexpr const char* kFileName = "Jukovant.jvdevs";

    // The device of folder; false when it cannot be looked up. Tests give their own.
    using Lookup = std::function<bool(const CString& folder, uint64_t& device)>;

    // An empty lookup stands for stat().
    explicit MusicFolderDevices(Lookup lookup = Lookup());

    static bool statDevice(const CString& folder, uint64_t& device);

    // Loads the record of dataFolder; a missing file is an empty record, a damaged line is
    // skipped (logged).
    void read(const CString& dataFolder);
    // Replaces the record of dataFolder as a whole; false (logged) when it cannot be written.
    bool write(const CString& dataFolder) const;

    // Whether a device is recorded for folder and the folder is now on another one.
    bool moved(const CString& folder) const;
    // Records the device folder is on now (nothing when it cannot be looked up).
    void record(const CString& folder);
    // Forgets every folder that is not in folders.
    void keepOnly(const CStringArray& folders);
    int size() const { return static_cast<int>(devices_.size()); }

private:
    static CString pathIn(const CString& dataFolder);

    Lookup lookup_;
    std::map<std::string, uint64_t> devices_;
};
