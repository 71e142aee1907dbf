// id3lib's tag, parsed from bytes in memory and rendered back to bytes (id3lib never opens
// the file: linking it to a path costs a thousand seeks a file, and its file updates are
// neither safe nor able to keep what it cannot parse). The one place besides the mp3
// handler and the ID3 helpers that knows id3lib, and the one that works around its traps:
// - its UTF-16 units are byte-swapped both ways, and the getter without a size over-reads:
//   text is read with the sized getter and swapped, and swapped before it is set;
// - its ISO-8859-1 getters cut UTF-16 text to 7 bits: every text goes through fieldText;
// - it renders more padding than Size() admits: tags are rendered through a stream;
// - it renders an ID3v1 tag from UTF-16 text as garbage: the ID3v1 tag is rendered from
//   ISO-8859-1 copies of the frames.
// Owns its ID3_Tag; the frames it hands out belong to the tag.
#pragma once

#include <id3/tag.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "JVTag/Id3v2Frames.h"
#include "platform/CString.h"

class Id3Tag {
public:
    Id3Tag() = default;
    Id3Tag(const Id3Tag&) = delete;
    Id3Tag& operator=(const Id3Tag&) = delete;

    ID3_Tag* get() { return &tag_; }

    // Parses the frames of an ID3v2.2 or 2.3 tag (major 2 or 3), each in a form id3lib
    // reads safely: it hangs on an IPLS frame in UTF-16 (the list becomes one entry), takes
    // the bytes behind a PCNT or POPM counter of other than four bytes for further frames
    // (the counter becomes four bytes), parses encrypted contents as plain text (it gets
    // the method byte alone) and crashes on compressed frames (left out; Id3v2Tag inflates
    // them). For reading only: a write keeps the frames as they were. False when id3lib
    // finds no tag.
    bool parseV2(int major, const std::vector<Id3v2Frames::Frame>& frames);
    // Whether the last parseV2 had to rewrite or leave out a frame.
    bool adapted() const { return adapted_; }
    // Parses the 128 bytes of an ID3v1 tag.
    bool parseV1(std::string_view bytes);

    // The tag as ID3v2.3 ("" when it has no frames) and as ID3v1 (128 bytes).
    std::string renderV2();
    std::string renderV1();

    std::vector<ID3_Frame*> frames();
    // Removes and deletes every frame with the id; returns how many there were.
    size_t removeFrames(ID3_FrameID id);
    // Takes the frame over.
    void attach(ID3_Frame* frame) { tag_.AttachFrame(frame); }

    // A text field's text as UTF-8, "" for a missing field or one that holds no text; item
    // picks one of the entries of a list field (IPLS).
    static CString fieldText(const ID3_Field* field);
    static CString fieldTextItem(const ID3_Field* field, size_t item);
    static CString frameText(const ID3_Frame* frame, ID3_FieldID id);
    // Sets text fields of one frame (UTF-8 in; bytes that are no UTF-8 are taken as
    // ISO-8859-1), all in the frame's one encoding: ISO-8859-1 when every character fits,
    // else UTF-16.
    static void setFrameText(ID3_Frame* frame,
                             std::initializer_list<std::pair<ID3_FieldID, CString>> texts);

private:
    ID3_Tag tag_;
    std::string bytes_;  // what the tag was parsed from
    bool adapted_ = false;
};
