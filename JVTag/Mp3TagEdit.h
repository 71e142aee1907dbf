// The edit of an mp3 file's tags by one record: the ID3v2 frames in the version the tag is
// written in (2.4 for a tag stored as 2.4, else 2.3) and the ID3v1 tag where the file has
// one. A field written replaces its own frames and its ID3v1 field; every other frame and
// field keeps its bytes. The fields and their frames:
//   TIT2, TPE1, TALB, TRCK, TCON  the frame of that identifier;
//   TYER                           TYER in 2.3; TDRC in 2.4 (a TYER there goes too);
//   COMM                           the COMM frames without a description (those with one,
//                                  as iTunes' "iTunNORM", are other fields);
//   other text frames              (TPE2, TCOM, TPOS, ...) the frame of that identifier,
//                                  but neither TXXX (it needs a description) nor TLEN;
// and a picture replaces every APIC frame. New frames are made by id3lib (ISO-8859-1 where
// every character fits, else UTF-16), in a form both versions share.
#pragma once

#include <string>
#include <vector>

#include "JVTag/Id3v1Tag.h"
#include "JVTag/Id3v2Frames.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class JVTag;
class KVMap;

class Mp3TagEdit {
public:
    using Frame = Id3v2Frames::Frame;

    // major: 3 or 4, the version of the frames; v1: the file's ID3v1 tag, "" without one.
    Mp3TagEdit(int major, std::vector<Frame> frames, std::string v1);

    // Applies the record's fields, or its deleteKeys where it has any (names that are no
    // field are passed over). current holds the values the file reads now: a field written
    // with the value it reads keeps its frames (several frames, or the values of one 2.4
    // frame, read as one joined text) and is no change. Returns whether there is anything
    // to write; false with refusal set when the record holds a key that is no field (TLEN
    // and FILE, which a read puts there, are passed over).
    bool apply(JVTag& tag, const KVMap& current, CString& refusal);
    // Replaces the pictures by one; false when id3lib made no frame of it.
    bool setPicture(const CString& mimeType, const BYTE* data, int length);
    // The tags to write ("" for no tag of a kind); false when the ID3v2 tag would be larger
    // than its size field holds.
    bool render(std::string& v2, std::string& v1) const;

private:
    // Replaces the field's frames by one holding value (none for ""), and its ID3v1 field;
    // whether anything changed.
    bool replace(const CString& key, const CString& value);
    size_t removeField(const CString& key);
    // The frame of a field holding value.
    Frame newFrame(const CString& key, const CString& value) const;
    bool isPlainComment(const Frame& frame) const;

    int major_;
    std::vector<Frame> frames_;
    bool hasV1_;
    Id3v1Tag v1_;
};
