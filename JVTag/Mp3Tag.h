// Tags of mp3 files: the ID3v1 and ID3v2 tags read and rendered through id3lib (from and to
// bytes in memory), the picture in an APIC frame, comments and a ReplayGain value from an
// RVA2 frame, and the play time from the MPEG frames. Tag keys are the ID3v2 frame
// identifiers themselves, so nothing is translated.
//
// A file whose ID3v2 tag is damaged (cut short, a frame past its end, an empty frame), or
// that holds neither a tag nor MPEG audio, cannot be read (0, reason logged) and is never
// written. A write goes to a temporary file that replaces the original, keeps every ID3v2
// frame it does not change byte for byte (also those id3lib cannot parse), and writes an
// ID3v2.4 tag as ID3v2.3.
#pragma once

#include "JVTag/TagHandler.h"

class Mp3Tag : public TagHandler {
public:
    int read(JVTag& tag, const CString& path, int convertKeys) const override;
    int write(JVTag& tag, const CString& path) const override;
    CString getComments(JVTag& tag, double* gain, const CString& path) const override;
    CString getInfo(JVTag& tag, const CString& path) const override;
    CString toFormatKey(const CString& key) const override { return key; }
    // Frame identifiers are upper case: "tit2" names the title as "TIT2" does.
    CString toTagKey(const CString& key) const override;
    int getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
               const CString& name) const override;
    int setArt(JVTag& tag, const CString& path, BYTE** data, int* len) const override;

    // The play time in milliseconds as decimal text, "" when it cannot be read.
    static CString getDuration(const CString& path);
};
