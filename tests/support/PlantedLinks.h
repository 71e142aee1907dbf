// Symbolic links that another user who can write a shared folder plants where the program
// writes one of its own files, and the checks after the write: the link is set aside, the file
// at its name is the program's own and private, and what the link led to is as it was.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/CString.h"

namespace testsupport {

struct LinkTarget {
    std::string kind;
    CString path;
};

class PlantedLinks {
public:
    // The targets: a private file (0600) of someone else's with known contents, a device
    // (/dev/null) and nothing; the file and the name of nothing lie in elsewhere, made when
    // missing.
    explicit PlantedLinks(const CString& elsewhere);

    const std::vector<LinkTarget>& targets() const { return targets_; }

    // Replaces whatever is at path by a link to target, and removes the link set aside before.
    static void plant(const CString& path, const LinkTarget& target);
    // After a write at path: a regular file of the effective user, 0600 (unless it is gone,
    // with stays false), the link set aside under "<path>.link-set-aside", and log saying so.
    static void expectSetAside(const CString& path, const LinkTarget& target,
                               const std::string& log, bool stays = true);
    // The private file holds its contents with its permissions, the device is as it was, and
    // nothing was made under the name of nothing.
    void expectTargetsUntouched() const;

    static constexpr const char* kContents = "precious\n";

private:
    std::vector<LinkTarget> targets_;
    struct stat device_ {};
};

}  // namespace testsupport
