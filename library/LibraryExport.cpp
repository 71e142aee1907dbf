/*
 * Writes the songs of the library to a CSV file, an HTML page or both. run checks the folder, cuts
 * the template into pieces, opens the files and writes the page's index, then leaves the songs to
 * a task under the progress dialog and closes the files after it. exportSongs goes down from genre
 * to artist to album, and exportAlbum sorts one album's titles and gives each song to both
 * writers. One field table drives the CSV columns, the CSV header and the template markers. An
 * abort or a failed write is noticed after each title and ends the walk.
 */
#include "library/LibraryExport.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "JVTag/JVTag.h"
#include "library/ExportTask.h"
#include "library/SortEntry.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/SortableStringArray.h"
#include "util/String.h"

namespace mdb {

namespace {

// Ties an option flag to the tag key it selects, the column's title in the CSV header and the
// marker its value replaces in the template's song row.
struct ExportField {
    int ExportOptions::*flag;
    const char* key;
    const char* header;
    const char* marker;
};

// The order here is the order of the CSV columns, for the header line and the songs alike.
constexpr ExportField kFields[] = {{&ExportOptions::genre, "TCON", "Genre", "<JV-GENRE>"},
                                   {&ExportOptions::artist, "TPE1", "Artist", "<JV-ARTIST>"},
                                   {&ExportOptions::album, "TALB", "Album", "<JV-ALBUM>"},
                                   {&ExportOptions::song, "TIT2", "Title", "<JV-SONG>"},
                                   {&ExportOptions::track, "TRCK", "Track", "<JV-TRACK>"},
                                   {&ExportOptions::length, "TLEN", "Length", "<JV-LENGTH>"},
                                   {&ExportOptions::year, "TYER", "Year", "<JV-YEAR>"},
                                   {&ExportOptions::audioFile, "FILE", "File", "<JV-FILE>"}};

// In the order a template must hold them: readTemplate searches for them in this order and cuts
// the pieces by their index.
constexpr const char* kMarkers[] = {"<JV-HEAD-END-ALBUM-BEGIN>", "<JV-SONGS>",
                                    "<JV-ALBUM-END-SONG-BEGIN>", "<JV-SONG-END>"};

int compareNoCase(const CString* element, const CString* pivot) {
    return jv_stricmp(*element, *pivot);
}

// The labels of a tree list other than " all", sorted ignoring ASCII case.
void sortedLabels(const MList& list, CStringArray& out) {
    SortableStringArray sorted;
    sorted.compare = compareNoCase;
    for (MListIter it(list); it.more();) {
        CString label = it.next().label();
        if (label != MDatabase::kAll)
            sorted.Add(label);
    }
    sorted.quickSort(0, -1);
    // The labels are appended to out, which is not emptied first, so callers hand in a fresh array
    // for each list.
    for (int i = 0; i < sorted.GetSize(); ++i) out.Add(sorted[i]);
}

// A tag text as HTML text: it can neither end an element nor an attribute.
CString htmlText(const CString& text) {
    CString out;
    // One pass over the source text, so the ampersand that an escape brings in is not escaped
    // again.
    for (const char c : text.str()) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The label without blanks and tabs; any byte but a letter, digit, '-' or '_' is written
// as '.' and its two hex digits, so distinct labels keep distinct, safe names.
CString anchorName(const CString& label) {
    static const char kHex[] = "0123456789ABCDEF";
    const CString compact = String::removeBlanks(label);
    CString out;
    for (const char c : compact.str()) {
        // Unsigned, because a byte above 127 could otherwise be negative and index before kHex.
        // The slash in AC/DC is 0x2F and gives AC.2FDC; a dot in the label is itself written as
        // .2E, so it cannot be taken for an escape.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '_') {
            out += c;
        } else {
            out += '.';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

// The target of link(): both pass the label through anchorName, so the name and the reference
// agree.
CString anchorTag(const CString& label) {
    return "<a name=\"" + anchorName(label) + "\">";
}

CString link(const CString& label) {
    return "<a href=\"#" + anchorName(label) + "\">" + htmlText(label) + "</a>&nbsp&nbsp&nbsp ";
}

CString lengthText(const CString& value) {
    if (value.IsEmpty())
        return value;
    // The value is in milliseconds: 215000 gives 215 seconds. Text that does not start with a
    // number gives 0, as "0" does, and is returned unchanged.
    const int ms = std::atoi(value);
    if (ms == 0)
        return value;
    CString text = String::Secs2HMS(ms / 1000);
    // The hours are dropped when they are zero, so 00:03:35 is shown as 03:35.
    if (text.Left(3) == "00:")
        text = text.Mid(3);
    return text;
}

// Closes an export file; a failed write is shown and logged with its reason. false then.
bool closed(ExportFile& file, const CString& path) {
    if (file.close())
        return true;
    logger.write("The export could not write", path + ":", file.error());
    AppMessageBox("Error", path + " is unwriteable.\r\n" + file.error(), TRUE, FALSE, 0);
    return false;
}

}  // namespace

void LibraryExport::run(const ProgressDialogFactory& dialogs,
                        const std::function<int()>& countSongs) {
    CString folder = options_.folder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += "/";
    csvPath_ = folder + options_.fileName + ".csv";
    htmlPath_ = folder + options_.fileName + ".htm";
    if (!FileUtil::IsDirectory(folder))
        FileUtil::MkDirs(folder);
    // The folder is looked at again instead of relying on a result of MkDirs, so one check covers
    // a folder that was there and one just made.
    if (!FileUtil::IsDirectory(folder)) {
        AppMessageBox("Error", "Folder is unwriteable " + folder, TRUE, FALSE, 0);
        return;
    }
    // Read before openFiles, so an unusable template ends the export with neither file opened.
    if (options_.html && !readTemplate())
        return;
    if (!openFiles())
        return;
    // Must come before writeIndex and the task: both go through genres_, which keeps the index and
    // the songs in the same order.
    sortedLabels(library_.genres(), genres_);
    if (options_.html)
        writeIndex();
    songTotal_ = countSongs();
    std::unique_ptr<ProgressDialog> dialog = dialogs(TRUE);
    {
        // The task and the dialog point at each other. The reset at the end of this block destroys
        // the dialog while the task it points to still exists; without it the task would go first.
        ExportTask task(*this);
        task.progress = dialog.get();
        dialog->task = &task;
        dialog->DoModal();
        dialog.reset();
    }
    // Both files are closed (and so written out) here, the CSV file first; a file that failed
    // is reported once.
    if (options_.csv)
        closed(csv_, csvPath_);
    if (options_.html)
        closed(html_, htmlPath_);
}

bool LibraryExport::readTemplate() {
    const CString& path = options_.templatePath;
    const CString text = FileUtil::FileToString(path);
    // A file that cannot be read may come back as a message instead of an empty text, so that
    // message is compared as well.
    if (text.IsEmpty() || !FileUtil::Exists(path) || text == "Unable to read " + path + "\r\n") {
        AppMessageBox("Error", path + " unreadable.", TRUE, FALSE, 0);
        return false;
    }
    // Without its markers in order a template would be cut into wrong pieces and the page
    // written silently wrong.
    int at = 0;
    for (const char* marker : kMarkers) {
        // Each search starts where the marker before was found, so a marker that stands only ahead
        // of its predecessor counts as missing: with one at 500 and the next only at 300, the
        // search from 500 finds nothing.
        at = text.Find(marker, at);
        if (at < 0) {
            AppMessageBox("Error", path + " is no export template: " + marker + " missing.", TRUE,
                          FALSE, 0);
            return false;
        }
    }
    template_.head = String::Extract(text, "", kMarkers[0]);
    template_.albumHeader = String::Extract(text, kMarkers[0], kMarkers[1]);
    // The footer stands before the song row in the template, right after JV-SONGS, although the
    // page gets an album's rows before its footer.
    template_.albumFooter = String::Extract(text, kMarkers[1], kMarkers[2]);
    template_.songRow = String::Extract(text, kMarkers[2], kMarkers[3]);
    template_.tail = String::Extract(text, kMarkers[3], "");
    return true;
}

bool LibraryExport::openFiles() {
    if (options_.csv) {
        if (!csv_.open(csvPath_)) {
            AppMessageBox("Error", csvPath_ + " is unwriteable.\r\n" + csv_.error(), TRUE, FALSE,
                          0);
            return false;
        }
        // The header line is written as a song whose values are the column titles, so it gets the
        // same selection, order and quoting as the songs. Its FILE value, "File", is what
        // writeCsvLine recognizes it by.
        SongPtr header(new CSong);
        for (const ExportField& f : kFields) header->set(f.key, f.header);
        writeCsvLine(header);
    }
    if (options_.html && !html_.open(htmlPath_)) {
        AppMessageBox("Error", htmlPath_ + " is unwriteable.\r\n" + html_.error(), TRUE, FALSE, 0);
        return false;
    }
    return true;
}

void LibraryExport::writeIndex() {
    CString genreIndex;
    CString artistIndex;
    for (int i = 0; i < genres_.GetSize(); ++i) {
        genreIndex += link(genres_[i]);
        // Each genre's artists follow an anchor with the genre's name, which is where the links of
        // genreIndex lead.
        artistIndex += "\r\n\r\n<p><a name=\"" + anchorName(genres_[i]) + "\"><h4>" +
                       htmlText(genres_[i]) + "</h4>&nbsp&nbsp&nbsp ";
        CStringArray artists;
        sortedLabels(library_.artists(genres_[i]), artists);
        for (int j = 0; j < artists.GetSize(); ++j) artistIndex += link(artists[j]);
    }
    // Replace takes the new text before the text it replaces.
    CString head = String::Replace(template_.head, genreIndex, "<JV-GENRE-LIST>", 0);
    head = String::Replace(head, artistIndex, "<JV-ARTIST-LIST>", 0);
    html_.writeLine(head);
}

bool LibraryExport::stopped(ProgressDialog* dialog) const {
    // A failed file counts only when its format was asked for, and without a dialog there is no
    // abort to look at.
    return (dialog && dialog->aborted.load() != 0) || (options_.html && html_.failed()) ||
           (options_.csv && csv_.failed());
}

void LibraryExport::exportSongs(ProgressDialog* dialog) {
    ScopeTrace trace("mdb::export");
    if (dialog) {
        dialog->setTitle("Export tag data");
        dialog->setRange(0, songTotal_);
    }
    // Runs on through all albums: exportAlbum adds to it and uses it as the progress position.
    int exported = 0;
    for (int g = 0; g < genres_.GetSize(); ++g) {
        const CString& genre = genres_[g];
        CStringArray artists;
        sortedLabels(library_.artists(genre), artists);
        for (int a = 0; a < artists.GetSize(); ++a) {
            CStringArray albums;
            sortedLabels(library_.albums(genre, artists[a]), albums);
            for (int b = 0; b < albums.GetSize(); ++b) {
                // Stopping here leaves out the page's tail and the log line below; run still
                // closes the files.
                if (!exportAlbum(dialog, genre, artists[a], albums[b], exported))
                    return;
            }
        }
    }
    if (options_.html)
        html_.writeLine(template_.tail);
    CString count;
    count.Format("%d", exported);
    logger.log("exported " + count + " songs");
}

bool LibraryExport::exportAlbum(ProgressDialog* dialog, const CString& genre, const CString& artist,
                                const CString& album, int& exported) {
    if (options_.html) {
        // The values are escaped, so they hold no opening angle bracket and a label that spells a
        // marker is not replaced by the steps that follow.
        CString header = String::Replace(template_.albumHeader, htmlText(genre), "<JV-GENRE>", 0);
        header = String::Replace(header, htmlText(artist), "<JV-ARTIST>", 0);
        header = String::Replace(header, htmlText(album), "<JV-ALBUM>", 0);
        header = String::Replace(header, anchorTag(artist), "<JV-ARTIST-ANCHOR>", 0);
        header = String::Replace(header, anchorTag(genre), "<JV-GENRE-ANCHOR>", 0);
        html_.writeLine(header);
    }
    // Set once for each album, before its titles are counted, so the bar moves by whole albums.
    if (dialog)
        dialog->setPos(exported);
    std::vector<SortEntry> entries;
    for (MListIter it(library_.titles(genre, artist, album)); it.more();) {
        const MRecord title = it.next();
        // atoi reads the leading number only: track 7/12 sorts as 7, and a missing or non-numeric
        // track as 0. The entry keeps the record's offset, from which the song is fetched after
        // sorting.
        entries.push_back({title.label(), std::atoi(title.childValue("TRCK")), title.offset});
        ++exported;
        if (stopped(dialog))
            return false;
    }
    SortEntry::sortByKey(entries);
    for (const SortEntry& e : entries) {
        const SongPtr song = library_.getSongAtRecord(e.data);
        if (options_.csv)
            writeCsvLine(song);
        if (options_.html)
            writeHtmlSong(song);
        if (stopped(dialog))
            return false;
    }
    if (options_.html)
        html_.writeLine(template_.albumFooter);
    return true;
}

void LibraryExport::writeCsvLine(const SongPtr& song) {
    CString line;
    for (const ExportField& f : kFields) {
        if (options_.*f.flag)
            appendCsvValue(line, song->get(f.key, TRUE));
    }
    // The extra columns come after the table's. The keys are a comma-separated list, blanks are
    // ignored and the fields count from 1.
    if (!options_.extraKeys.IsEmpty()) {
        const CString keys = String::removeBlanks(options_.extraKeys);
        const int n = String::fieldCount(keys, ",");
        for (int i = 1; i <= n; ++i) {
            const CString key = String::field(keys, ",", i);
            CString value;
            // This is the header line made by openFiles: the key itself becomes the column title,
            // and no audio file is read.
            if (song->get("FILE", FALSE) == "File") {
                value = key;
            } else {
                JVTag tag;
                // When the tag cannot be read the value stays empty but is still appended below,
                // so the columns after it keep their places.
                if (tag.read(song->get("FILE", TRUE), 1))
                    value = tag.get(key);
            }
            appendCsvValue(line, value);
        }
    }
    csv_.writeLine(line);
}

void LibraryExport::appendCsvValue(CString& line, const CString& value) {
    // Quotes inside the value are doubled and the whole is quoted: 7" Mix becomes "7"" Mix".
    const CString field = "\"" + String::Replace(value, "\"\"", "\"", 0) + "\"";
    // Even an empty value adds its two quotes, so the line is empty only before its first column
    // and no comma is lost.
    if (line.IsEmpty())
        line = field;
    else
        line += "," + field;
}

void LibraryExport::writeHtmlSong(const SongPtr& song) {
    CString text = template_.songRow;
    for (const ExportField& f : kFields) {
        // The marker of a field that was not asked for stays in the row as it is.
        if (!(options_.*f.flag))
            continue;
        CString value = song->get(f.key, TRUE);
        // Only the page shows the length as a time; the CSV file gets the stored value.
        if (CString(f.key) == "TLEN")
            value = lengthText(value);
        text = String::Replace(text, htmlText(value), f.marker, 0);
    }
    html_.writeLine(text);
}

}  // namespace mdb
