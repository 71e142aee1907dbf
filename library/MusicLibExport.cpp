/*
 * Runs an export of the library, with a callback that recounts before it gives the song total.
 */
#include "library/LibraryExport.h"
#include "library/MusicLib.h"
#include "util/Logger.h"

namespace mdb {

void MusicLib::preExport(const ExportOptions& options) {
    ScopeTrace trace("mdb::preExport");
    LibraryExport(library_, options).run(progressDialogs, [this] {
        countStatistics();
        return songTotal_;
    });
}

}  // namespace mdb
