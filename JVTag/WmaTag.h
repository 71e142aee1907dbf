// Tags of Windows Media Audio files: the file's attributes on stream 0, read and changed
// through our metadata editor (platform::AsfFile). Attribute names are case-sensitive.
// Every value reads as text (attributeToText); several attributes of one name read as one
// text, their different values joined with "; " in file order, but the track number and the
// year take the first alone. The artist (TPE1) is WM/AlbumArtist, or the Author where the
// file has no album artist. A file whose audio is cut short still reads from its whole
// header (the missing audio noted in the log) but is never written.
// A write stores changed values as string attributes, replacing every instance of the
// attribute by one, writes the artist into Author as well, and changes nothing else. A field
// to delete is named by its attribute's name (case-sensitive) or its tag key; deleting the
// artist deletes Author too. A write that would change nothing writes nothing
// (JVTag::nothingToChange).
// "Duration" reads as TLEN in milliseconds (its 100-ns units under translation off).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JVTag/MappedTagHandler.h"
#include "platform/WinTypes.h"

namespace platform {
class AsfFile;
struct AsfAttribute;
}  // namespace platform

class WmaTag : public MappedTagHandler {
public:
    WmaTag();

    // 0 when the file cannot be opened as an ASF file (the reason in the record).
    int read(JVTag& tag, const CString& path, int convertKeys) const override;
    // Every failure (the file cannot be opened, an attribute cannot be found, removed or
    // added, the flush fails) stops the edit before anything is written and returns 0.
    int write(JVTag& tag, const CString& path) const override;

    // The file's "Duration" in milliseconds as text; "" when it cannot be read.
    static CString getDuration(const CString& path);
    // Deletes every instance of the attribute called exactly name; 1 also when there is none.
    int deleteAttribute(JVTag& tag, const CString& path, const CString& name) const;
    // The text of an attribute value; type is numbered as the editor numbers it.
    static CString attributeToText(WORD type, const std::string& value);
    // A number above 10000 (100-ns units) as whole milliseconds; any other text unchanged.
    static CString durationToMs(const CString& text);

    // The attribute that holds the artist, and the one other players show it from.
    static const char* const kArtistName;
    static const char* const kAuthorName;

private:
    // False with the reason in the record (when given) and the log.
    static bool openMetadataEditor(const CString& path, platform::AsfFile& editor,
                                   JVTag* tag = nullptr);
    static void reportOpenFailure(const CString& path, const platform::AsfFile& editor, int32_t hr,
                                  JVTag* tag);
    // Every attribute of the file in the editor's order; from the header alone when the
    // editor refuses the data after a whole header. False with the reason as above.
    static bool listAttributes(const CString& path, std::vector<platform::AsfAttribute>& list,
                               JVTag* tag);
    // The attributes of an open editor, which is closed after.
    static void listOpenAttributes(const CString& path, platform::AsfFile& editor,
                                   std::vector<platform::AsfAttribute>& list);
    // Removes every instance of name and adds value as one string; 0 with the reason.
    static int replaceAttribute(JVTag& tag, platform::AsfFile& editor, const CString& name,
                                const CString& value);
    // Removes every instance of the attribute name from an open editor; 0 with the reason.
    static int removeAll(JVTag& tag, platform::AsfFile& editor, const CString& name);
    // The attributes a deletion of name removes: the attribute of that name, the attribute
    // of the tag key it is, and Author beside the artist.
    void namesToDelete(const CString& name, std::vector<CString>& names) const;
    // Writes the editor's changes and closes it; 0 with the reason in the record.
    static int flushAndClose(JVTag& tag, const CString& path, platform::AsfFile& editor);
    // The text of the first "Duration" attribute, "" when there is none.
    static CString readAttribute(const CString& path);
};
