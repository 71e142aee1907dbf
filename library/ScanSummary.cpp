/*
 * Turns a scan's result into the text given at its end. The outcome decides first: a scan that did
 * not run to its end gets a fixed text or an empty one, and its counts are not looked at. A
 * finished scan gets a heading by its kind, then the lines of countsPart, which calls
 * unreadablePart when folders could not be read. Nothing is kept between calls.
 */
#include "library/ScanSummary.h"

namespace mdb {

namespace {

// The folders a summary names at most; the log has them all.
constexpr int kUnreadableShown = 20;

// The line a count gives when it is above 0.
void addCount(CString& summary, const char* format, int count) {
    if (count <= 0)
        return;
    CString part;
    // format must take exactly one int, as count is the only argument passed.
    part.Format(format, count);
    summary += part;
}

}  // namespace

CString ScanSummary::text(const ScanResult& result) {
    using Outcome = ScanResult::Outcome;
    switch (result.outcome) {
        case Outcome::kAbortedWalking:
            return "Aborted by user.";
        case Outcome::kAbortedFiling:
            return CString();
        case Outcome::kNoFolder: {
            CString said = "No music folder was found. The library is left as it was.\r\n";
            if (result.vacantCountedAsMissing)
                said += "Empty music folders (a disk not mounted?) count as not found.\r\n";
            return said;
        }
        case Outcome::kDone:
            break;
    }
    CString summary;
    if (result.kind == ScanKind::kNewOrModified)
        summary = "Searched for new/modified audio files.\r\n";
    else if (result.kind == ScanKind::kAddMusic)
        summary = "Added audio files.\r\n";
    else
        summary = "Searched for audio files - complete database build.\r\n";
    return summary + countsPart(result.counts, result.unreadable);
}

CString ScanSummary::unreadablePart(const UnreadableFolders& unreadable, int songsKept) {
    const CStringArray lines = unreadable.lines();
    CString part;
    // Folders and songs choose their wording separately: 1 folder with 12 songs gives "Could not
    // read 1 folder, its 12 songs are kept:".
    const bool oneFolder = lines.GetSize() == 1;
    const bool oneSong = songsKept == 1;
    part.Format("Could not read %d folder%s, %s %d song%s %s kept:\r\n", lines.GetSize(),
                oneFolder ? "" : "s", oneFolder ? "its" : "their", songsKept, oneSong ? "" : "s",
                oneSong ? "is" : "are");
    for (int i = 0; i < lines.GetSize() && i < kUnreadableShown; ++i) part += lines[i] + "\r\n";
    // With 23 folders the loop names the first 20 and this line adds "and 3 more".
    if (lines.GetSize() > kUnreadableShown) {
        CString more;
        more.Format("and %d more, named in the log.\r\n", lines.GetSize() - kUnreadableShown);
        part += more;
    }
    return part;
}

CString ScanSummary::countsPart(const ScanCounts& c, const UnreadableFolders& unreadable) {
    CString summary;
    addCount(summary, "%d new files added.\r\n", c.added);
    addCount(summary, "%d modified files and re-added.\r\n", c.modified);
    // Looks at added and modified alone, so lines about removed or kept songs may still follow.
    if (c.added == 0 && c.modified == 0)
        summary += "No new/modified files found.\r\n";
    addCount(summary, "%d missing files removed.\r\n", c.removed);
    addCount(summary, "%d songs of missing music folders kept.\r\n", c.missingKept);
    addCount(summary,
             "%d songs of empty or unmounted music folders kept.\r\nComplete Rebuild asks "
             "before it drops them.\r\n",
             c.vacantKept);
    // The folders decide, not the songs: an unreadable folder is named even when unreadableKept is
    // 0.
    if (!unreadable.empty())
        summary += unreadablePart(unreadable, c.unreadableKept);
    CString part;
    // With 120 found and 115 good, 5 are reported as incomplete. When the two are equal, the
    // closing line needs a song added, so a scan that added nothing ends without it.
    if (c.found != c.good) {
        part.Format(
            "\r\n%d audio files found, %d had incomplete audio tags.\r\nThey show up as "
            "\"unknown\" in the Jukovant Library\r\nso that you may easily identify them and edit.",
            c.found, c.found - c.good);
        summary += part;
    } else if (c.added > 0) {
        part.Format("\r\nAll %d audio files found with good/complete audio tags\r\n", c.good);
        summary += part;
    }
    return summary;
}

}  // namespace mdb
