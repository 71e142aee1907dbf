// Tags of Ogg Vorbis files: Vorbis comments read through vorbisfile, written by rebuilding
// the comment header into a temporary file that replaces the track only once it is complete
// (platform::AtomicFile on the file a link names; refused when the user may not write it).
// Every operation reads one view of the file as it was when opened (platform::FileView), so
// a file that grows, shrinks or vanishes meanwhile makes the operation fail, never hang.
// A file vorbisfile refuses is read as OggPageScan finds it, when the first stream's headers
// are whole (pages with checksum errors, missing pages), and the damage is noted in the
// record; a write refuses a damaged file.
#pragma once

#include <vorbis/codec.h>

#include "JVTag/MappedTagHandler.h"

class OggPageScan;
namespace platform {
class FileView;
}

class OggTag : public MappedTagHandler {
public:
    OggTag();

    int read(JVTag& tag, const CString& path, int convertKeys) const override;
    int write(JVTag& tag, const CString& path) const override;
    // Pictures live in METADATA_BLOCK_PICTURE comments (VorbisPicture), which a read keeps
    // only in raw mode (JVTag::rawFrames) and a listing shows as an "Image" line: the front
    // cover, else the first, else the folder's picture.
    int getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
               const CString& name) const override;
    // Replaces the file's pictures by one front cover, through a write of the comments.
    int setArt(JVTag& tag, const CString& path, BYTE** data, int* len) const override;

private:
    // Every comment of the file as a "NAME=value" entry, in file order.
    int readOggComments(JVTag& tag, const CString& path, platform::FileView& file,
                        CStringList& entries) const;
    // The read of a damaged file (one vorbisfile refuses, or whose end is cut short or fails
    // its checksums): the headers and the length from the scan of it, the damage noted.
    int readScanned(JVTag& tag, const CString& path, const OggPageScan& scan,
                    int convertKeys) const;
    void storeComments(JVTag& tag, const vorbis_comment& comments, int convertKeys) const;
};
