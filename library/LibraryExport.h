// The export of the library view's tag data: a CSV file of one line per song and an HTML page
// made from a template, both in the order of the sorted genres, artists and albums. The files
// are opened and the index written on the user-interface thread; the songs are written by the
// export's task under a progress dialog (ExportTask).
#pragma once

#include <functional>

#include "library/ExportFile.h"
#include "library/ExportOptions.h"
#include "library/MDatabase.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "util/ProgressDialog.h"

namespace mdb {

class LibraryExport {
public:
    LibraryExport(MDatabase& library, const ExportOptions& options)
        : library_(library), options_(options) {}

    // The whole export; a folder, template or file that cannot be used is told in an "Error"
    // box. countSongs, called once the files are open, gives the progress range.
    void run(const ProgressDialogFactory& dialogs, const std::function<int()>& countSongs);
    // The songs, on the task's thread. Stops early when the user aborts or a file cannot be
    // written.
    void exportSongs(ProgressDialog* dialog);

private:
    // The pieces of the HTML template between its markers.
    struct Template {
        CString head;
        CString albumHeader;
        CString songRow;
        CString albumFooter;
        CString tail;
    };

    // Reads and cuts the template; false when it cannot be used (told).
    bool readTemplate();
    // Opens the files asked for (the CSV file with its header line); false when one cannot
    // be (told).
    bool openFiles();
    // The head of the page with its genre and artist index.
    void writeIndex();
    // One album's header, songs (by track) and footer; false when the export is to stop.
    bool exportAlbum(ProgressDialog* dialog, const CString& genre, const CString& artist,
                     const CString& album, int& exported);
    bool stopped(ProgressDialog* dialog) const;
    void writeCsvLine(const SongPtr& song);
    void writeHtmlSong(const SongPtr& song);
    static void appendCsvValue(CString& line, const CString& value);

    MDatabase& library_;
    const ExportOptions& options_;
    CString csvPath_;
    CString htmlPath_;
    Template template_;
    ExportFile csv_;
    ExportFile html_;
    CStringArray genres_;
    int songTotal_ = 0;
};

}  // namespace mdb
