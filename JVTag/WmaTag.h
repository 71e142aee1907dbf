// Tags of Windows Media Audio files: the file's attributes on stream 0, read and changed
// through our metadata editor (platform::AsfFile). Attribute names are case-sensitive.
// Every value reads as text (attributeToText); a write stores changed values as string
// attributes, replacing every instance of the attribute by one, and changes nothing else.
// "Duration" reads as TLEN in milliseconds (its 100-ns units under translation off).
#pragma once

#include <string>

#include "JVTag/MappedTagHandler.h"
#include "platform/WinTypes.h"

namespace platform {
class AsfFile;
}

class WmaTag : public MappedTagHandler {
public:
    WmaTag();

    // 0 when the file cannot be opened as an ASF file (the reason is logged).
    int read(JVTag& tag, CString& path, int convertKeys) override;
    int write(JVTag& tag, CString& path) override;

    // The file's "Duration" in milliseconds as text; "" when it cannot be read.
    static CString getDuration(const CString& path);
    // Deletes every instance of the attribute called exactly name; 1 also when there is none.
    int deleteAttribute(JVTag& tag, CString& path, const CString& name);
    // The text of an attribute value; type is numbered as the editor numbers it.
    static CString attributeToText(WORD type, const std::string& value);
    // A number above 10000 (100-ns units) as whole milliseconds; any other text unchanged.
    static CString durationToMs(const CString& text);

private:
    static bool openMetadataEditor(const CString& path, platform::AsfFile& editor);
    // The text of the first "Duration" attribute, "" when there is none.
    static CString readAttribute(const CString& path);
};
