/*
 * Takes a scan from folder lists to summary: run copies the lists into a request, puts the
 * questions its kind calls for, hands it to the library and reports the result. The questions come
 * first, so a declined one ends the run without a scan. The request also carries the user's answer
 * about vacant folders to the library.
 */
#include "player/commands/ScanCommand.h"

#include "library/ScanSummary.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"
#include "util/String.h"

int ScanCommand::run(const CStringArray& folders, const CStringArray& exclusions,
                     mdb::ScanKind kind) {
    ScopeTrace trace("mdb::Scan");
    mdb::ScanRequest request;
    String::copyArray(request.folders, folders);
    String::copyArray(request.exclusions, exclusions);
    request.kind = kind;
    logger.log("Scan and build dirs:");
    if (request.folders.GetSize() == 0) {
        AppMessageBox("Search", "You must enter at least one directory in Settings.", FALSE, FALSE,
                      0);
        return 0;
    }
    // An add-only request skips this question. A complete rebuild can be asked about twice, here
    // and below, and either refusal returns 0.
    if (!request.addOnly() && !confirmScan(request))
        return 0;
    if (request.completeRebuild() && !confirmDropOfVacantFolders(request))
        return 0;
    const mdb::ScanResult result = library_.scanUnderProgress(request);
    showSummary(result);
    return result.abortedByUser ? 0 : 1;
}

bool ScanCommand::confirmScan(const mdb::ScanRequest& request) {
    CString question =
        request.newOnly()
            ? "Search the music folders below for new/modified files and\r\nadd to Library?\r\n\r\n"
            : "Search the music folders below for all music and\r\nrebuild Library from "
              "scratch?\r\n\r\n";
    for (int i = 0; i < request.folders.GetSize(); ++i) question += request.folders[i] + "\r\n";
    // Only the answer 1 is a yes; whatever else the box returns declines the scan.
    return AppMessageBox("Confirmation", question, FALSE, TRUE, 0) == 1;
}

bool ScanCommand::confirmDropOfVacantFolders(mdb::ScanRequest& request) {
    // Cleared first, so that it is true only after a yes in this call. With no vacant folder it
    // stays false and the rebuild goes ahead without a second question.
    request.dropVacantFolders = false;
    const std::vector<mdb::VacantFolder> vacant =
        library_.vacantFolders(request.folders, request.exclusions);
    if (vacant.empty())
        return true;
    CString question =
        "These music folders are empty or on another disk than at the last search\r\n"
        "(a disk that is not mounted?):\r\n\r\n";
    for (const mdb::VacantFolder& folder : vacant) {
        CString line;
        line.Format("%s (%d songs)\r\n", folder.folder.c_str(), folder.songs);
        question += line;
    }
    question +=
        "\r\nRebuild and drop their songs from the Library?\r\n"
        "Cancel leaves the Library as it is.";
    if (AppMessageBox("Confirmation", question, TRUE, TRUE, 0) != 1) {
        logger.write("Complete Rebuild cancelled: the songs of empty music folders are kept");
        return false;
    }
    logger.write("Complete Rebuild drops the songs of empty music folders, as the user agreed");
    request.dropVacantFolders = true;
    return true;
}

void ScanCommand::showSummary(const mdb::ScanResult& result) {
    CString summary = mdb::ScanSummary::text(result);
    // An aborted scan gets no box and no elapsed time, but its summary is still logged below.
    if (!result.abortedByUser) {
        summary += "\r\n\r\nElapsed time: " + String::Secs2HMS(result.elapsedSeconds);
        AppMessageBox("Search Results", summary, FALSE, FALSE, 0);
    }
    logger.write(summary);
}
