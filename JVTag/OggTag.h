// Tags of Ogg Vorbis files: Vorbis comments read through vorbisfile, written by rebuilding
// the comment header into a temporary file that replaces the track only once it is complete.
#pragma once

#include "JVTag/MappedTagHandler.h"

class OggTag : public MappedTagHandler {
public:
    OggTag();

    int read(JVTag& tag, CString& path, int convertKeys) override;
    int write(JVTag& tag, CString& path) override;

private:
    // Every comment of the file as a "NAME=value" entry, in file order.
    int readOggComments(const CString& path, CStringList& entries);
};
