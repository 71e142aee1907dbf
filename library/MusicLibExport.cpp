#include <cstdlib>
#include <memory>

#include "JVTag/JVTag.h"
#include "library/ExportFile.h"
#include "library/ExportTask.h"
#include "library/MusicLib.h"
#include "library/SortEntry.h"
#include "util/AppMessageBox.h"
#include "util/FileUtil.h"
#include "util/Logger.h"
#include "util/SortableStringArray.h"
#include "util/String.h"

namespace mdb {

namespace {

struct ExportField {
    int ExportOptions::*flag;
    const char* key;
    const char* header;
    const char* marker;
};

constexpr ExportField kFields[] = {{&ExportOptions::genre, "TCON", "Genre", "<JV-GENRE>"},
                                   {&ExportOptions::artist, "TPE1", "Artist", "<JV-ARTIST>"},
                                   {&ExportOptions::album, "TALB", "Album", "<JV-ALBUM>"},
                                   {&ExportOptions::song, "TIT2", "Title", "<JV-SONG>"},
                                   {&ExportOptions::track, "TRCK", "Track", "<JV-TRACK>"},
                                   {&ExportOptions::length, "TLEN", "Length", "<JV-LENGTH>"},
                                   {&ExportOptions::year, "TYER", "Year", "<JV-YEAR>"},
                                   {&ExportOptions::audioFile, "FILE", "File", "<JV-FILE>"}};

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
    for (int i = 0; i < sorted.GetSize(); ++i) out.Add(sorted[i]);
}

// A tag text as HTML text: it can neither end an element nor an attribute.
CString htmlText(const CString& text) {
    CString out;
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

CString anchorTag(const CString& label) {
    return "<a name=\"" + anchorName(label) + "\">";
}

CString link(const CString& label) {
    return "<a href=\"#" + anchorName(label) + "\">" + htmlText(label) + "</a>&nbsp&nbsp&nbsp ";
}

CString lengthText(const CString& value) {
    if (value.IsEmpty())
        return value;
    const int ms = std::atoi(value);
    if (ms == 0)
        return value;
    CString text = String::Secs2HMS(ms / 1000);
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

void MusicLib::preExport(const ExportOptions& options) {
    ScopeTrace trace("mdb::preExport");
    CString folder = options.folder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/')
        folder += "/";
    const CString csvPath = folder + options.fileName + ".csv";
    const CString htmlPath = folder + options.fileName + ".htm";
    if (!FileUtil::IsDirectory(folder))
        FileUtil::MkDirs(folder);
    if (!FileUtil::IsDirectory(folder)) {
        AppMessageBox("Error", "Folder is unwriteable " + folder, TRUE, FALSE, 0);
        return;
    }
    CString head, albumHeader, albumFooter, songRow, tail;
    if (options.html) {
        const CString text = FileUtil::FileToString(options.templatePath);
        if (text.IsEmpty() || !FileUtil::Exists(options.templatePath) ||
            text == "Unable to read " + options.templatePath + "\r\n") {
            AppMessageBox("Error", options.templatePath + " unreadable.", TRUE, FALSE, 0);
            return;
        }
        // Without its markers in order a template would be cut into wrong pieces and the
        // page written silently wrong.
        int at = 0;
        for (const char* marker : kMarkers) {
            at = text.Find(marker, at);
            if (at < 0) {
                AppMessageBox(
                    "Error",
                    options.templatePath + " is no export template: " + marker + " missing.", TRUE,
                    FALSE, 0);
                return;
            }
        }
        head = String::Extract(text, "", kMarkers[0]);
        albumHeader = String::Extract(text, kMarkers[0], kMarkers[1]);
        albumFooter = String::Extract(text, kMarkers[1], kMarkers[2]);
        songRow = String::Extract(text, kMarkers[2], kMarkers[3]);
        tail = String::Extract(text, kMarkers[3], "");
    }
    ExportFile csv;
    ExportFile html;
    if (options.csv) {
        if (!csv.open(csvPath)) {
            AppMessageBox("Error", csvPath + " is unwriteable.\r\n" + csv.error(), TRUE, FALSE, 0);
            return;
        }
        SongPtr header(new CSong);
        for (const ExportField& f : kFields) header->set(f.key, f.header);
        writeCsvLine(options, &csv, header);
    }
    if (options.html && !html.open(htmlPath)) {
        AppMessageBox("Error", htmlPath + " is unwriteable.\r\n" + html.error(), TRUE, FALSE, 0);
        return;
    }
    CStringArray genres;
    sortedLabels(library.genres(), genres);
    if (options.html) {
        CString genreIndex;
        CString artistIndex;
        for (int i = 0; i < genres.GetSize(); ++i) {
            genreIndex += link(genres[i]);
            artistIndex += "\r\n\r\n<p><a name=\"" + anchorName(genres[i]) + "\"><h4>" +
                           htmlText(genres[i]) + "</h4>&nbsp&nbsp&nbsp ";
            CStringArray artists;
            sortedLabels(library.artists(genres[i]), artists);
            for (int j = 0; j < artists.GetSize(); ++j) artistIndex += link(artists[j]);
        }
        head = String::Replace(head, genreIndex, "<JV-GENRE-LIST>", 0);
        head = String::Replace(head, artistIndex, "<JV-ARTIST-LIST>", 0);
        html.writeLine(head);
    }
    countStatistics();
    std::unique_ptr<ProgressDialog> dialog = progressDialogs(TRUE);
    {
        ExportTask task;
        task.progress = dialog.get();
        task.library = this;
        task.html = options.html ? &html : nullptr;
        task.csv = options.csv ? &csv : nullptr;
        task.genres = &genres;
        task.options = &options;
        task.albumHeader = &albumHeader;
        task.songRow = &songRow;
        task.albumFooter = &albumFooter;
        task.tail = &tail;
        dialog->task = &task;
        dialog->DoModal();
        dialog.reset();
    }
    // Both files are closed (and so written out) here, the CSV file first; a file that failed
    // is reported once.
    if (options.csv)
        closed(csv, csvPath);
    if (options.html)
        closed(html, htmlPath);
}

void MusicLib::exportSongs(ProgressDialog* dialog, const ExportOptions& options, ExportFile* html,
                           ExportFile* csv, const CStringArray& genres, const CString& albumHeader,
                           const CString& songRow, const CString& albumFooter,
                           const CString& tail) {
    ScopeTrace trace("mdb::export");
    if (dialog) {
        dialog->setTitle("Export tag data");
        dialog->setRange(0, songTotal);
    }
    const bool withHtml = options.html && html;
    const bool withCsv = options.csv && csv;
    int exported = 0;
    auto aborted = [&] {
        return isAborted(dialog) || (withHtml && html->failed()) || (withCsv && csv->failed());
    };
    for (int g = 0; g < genres.GetSize(); ++g) {
        const CString& genre = genres[g];
        CStringArray artists;
        sortedLabels(library.artists(genre), artists);
        for (int a = 0; a < artists.GetSize(); ++a) {
            const CString& artist = artists[a];
            CStringArray albums;
            sortedLabels(library.albums(genre, artist), albums);
            for (int b = 0; b < albums.GetSize(); ++b) {
                const CString& album = albums[b];
                if (withHtml) {
                    CString header = String::Replace(albumHeader, htmlText(genre), "<JV-GENRE>", 0);
                    header = String::Replace(header, htmlText(artist), "<JV-ARTIST>", 0);
                    header = String::Replace(header, htmlText(album), "<JV-ALBUM>", 0);
                    header = String::Replace(header, anchorTag(artist), "<JV-ARTIST-ANCHOR>", 0);
                    header = String::Replace(header, anchorTag(genre), "<JV-GENRE-ANCHOR>", 0);
                    html->writeLine(header);
                }
                if (dialog)
                    dialog->setPos(exported);
                std::vector<SortEntry> entries;
                for (MListIter it(library.titles(genre, artist, album)); it.more();) {
                    const MRecord title = it.next();
                    entries.push_back(
                        {title.label(), std::atoi(title.childValue("TRCK")), title.offset});
                    ++exported;
                    if (aborted())
                        return;
                }
                SortEntry::sortByKey(entries);
                for (const SortEntry& e : entries) {
                    const SongPtr song = library.getSongAtRecord(e.data);
                    if (withCsv)
                        writeCsvLine(options, csv, song);
                    if (withHtml)
                        writeHtmlSong(options, html, song, songRow);
                    if (aborted())
                        return;
                }
                if (withHtml)
                    html->writeLine(albumFooter);
            }
        }
    }
    if (withHtml)
        html->writeLine(tail);
    CString count;
    count.Format("%d", exported);
    logger.log("exported " + count + " songs");
}

void MusicLib::writeCsvLine(const ExportOptions& options, ExportFile* csv, const SongPtr& song) {
    CString line;
    for (const ExportField& f : kFields) {
        if (options.*f.flag)
            appendCsvValue(line, song->get(f.key, TRUE));
    }
    if (!options.extraKeys.IsEmpty()) {
        const CString keys = String::removeBlanks(options.extraKeys);
        const int n = String::fieldCount(keys, ",");
        for (int i = 1; i <= n; ++i) {
            const CString key = String::field(keys, ",", i);
            CString value;
            if (song->get("FILE", FALSE) == "File") {
                value = key;
            } else {
                JVTag tag;
                if (tag.read(song->get("FILE", TRUE), 1))
                    value = tag.get(key);
            }
            appendCsvValue(line, value);
        }
    }
    csv->writeLine(line);
}

CString MusicLib::appendCsvValue(CString& line, const CString& value) {
    const CString field = "\"" + String::Replace(value, "\"\"", "\"", 0) + "\"";
    if (line.IsEmpty())
        line = field;
    else
        line += "," + field;
    return line;
}

void MusicLib::writeHtmlSong(const ExportOptions& options, ExportFile* html, const SongPtr& song,
                             const CString& row) {
    CString text = row;
    for (const ExportField& f : kFields) {
        if (!(options.*f.flag))
            continue;
        CString value = song->get(f.key, TRUE);
        if (CString(f.key) == "TLEN")
            value = lengthText(value);
        text = String::Replace(text, htmlText(value), f.marker, 0);
    }
    html->writeLine(text);
}

}  // namespace mdb
