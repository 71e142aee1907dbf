// The comments and the length of an Ogg Vorbis file, read without setting up a decoder: the
// three header packets of each link are unpacked by libvorbis, which checks them as it does
// when vorbisfile opens the file (a setup header it took before for the same identification
// header is not unpacked again: VorbisSetupMemo), and the length comes from the granule
// positions where libvorbisfile finds them (the first audio page of each link, the link's last
// page, found by the same search back from the end and the same bisection between links), so
// the length is the one ov_time_total gives to the millisecond.
//
// Only files laid out plainly are read: each link one logical stream whose pages follow one
// another without gaps, bad checksums or other streams, headers that end a page, granule
// positions in the signed range. Anything else makes read() answer false, and the caller
// asks libvorbisfile.
#pragma once

#include <vorbis/codec.h>

#include <cstdint>

namespace platform {
class FileView;
}

class OggHeaders {
public:
    OggHeaders();
    OggHeaders(const OggHeaders&) = delete;
    OggHeaders& operator=(const OggHeaders&) = delete;
    ~OggHeaders();

    // False when the file is not laid out plainly enough to be read here.
    bool read(platform::FileView& file);

    // The first link's comments and the length of all links, after a read that succeeded.
    const vorbis_comment& comments() const { return comments_; }
    double seconds() const { return seconds_; }
    // What a read that succeeded found wrong with the file's end (pages cut short or failing
    // their checksums after the last whole one, a last page that does not end the stream),
    // for a note; null when the end is whole.
    const char* damage() const { return damage_; }

private:
    vorbis_info info_;
    vorbis_comment comments_;
    double seconds_ = 0;
    const char* damage_ = nullptr;
};
