// Tags of mp3 files: the ID3v1 and ID3v2 tags read and rendered through id3lib (from and to
// bytes in memory), the picture in an APIC frame, comments and a ReplayGain value from an
// RVA2 frame, and the play time from the MPEG frames. Tag keys are the ID3v2 frame
// identifiers themselves, so nothing is translated.
//
// Title, artist, album and genre give every value the ID3v2 tag holds (several frames, or
// the values of one 2.4 frame), each once, joined by "; ", with the codes of a genre list
// named ("Rock; Jazz"); track and year give the first. An empty frame, or a 2.4 frame that
// cannot be read, is left out and the rest of the tag read. A file whose ID3v2 tag is
// damaged (cut short, a frame past its end), or that holds neither a tag nor MPEG audio,
// cannot be read (0, reason logged) and is never written. A write (Mp3TagEdit) goes to a
// temporary file that replaces the original and changes only the fields it writes: every
// other ID3v2 frame keeps its bytes (also those id3lib cannot parse), an ID3v2.4 tag stays
// 2.4, and an ID3v1 tag, only where the file has one (it never adds one: ID3v1 holds only
// ISO-8859-1), has the written fields updated and the others left as they are. An ID3v2.2
// tag is read and written as 2.3 (Id3v22Converter); one with a frame that has no 2.3 form is
// read without it (the frame named in the log and the listing) and never written. The frame
// dumps (raw frames, info and comment text) show an ID3v2.2 tag by 2.3 names.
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
