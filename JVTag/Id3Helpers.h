// ID3 support over id3lib's tags: text getters of the basic fields, the genre frame writer,
// and the frame dumper that renders every frame of a tag as one text value (the basis of
// the mp3 handler's raw-frame mode, info text, comment text and ReplayGain value). Text
// comes back as UTF-8 whatever the frame's encoding.
#pragma once

#include <id3/globals.h>

#include "platform/CString.h"

class ID3_Tag;
class ID3_Frame;
class JVTag;

// The text of the first TPE1 frame (else TPE2, TPE3, TCOM), TALB, TIT2, TYER, TRCK or TCON;
// "" for a null tag or a missing frame.
CString id3Artist(ID3_Tag* tag);
CString id3Album(ID3_Tag* tag);
CString id3Title(ID3_Tag* tag);
CString id3Year(ID3_Tag* tag);
CString id3Track(ID3_Tag* tag);
CString id3Genre(ID3_Tag* tag);

// id3lib's frame of an ID3v2.3 text information frame's identifier (TALB, TPE2, TPOS, TLEN,
// ...; not TXXX, which also holds a description), ID3FID_NOFRAME for any other.
ID3_FrameID id3TextFrameId(const char* id);

// The frame's owner and its data (up to the first zero byte) joined by one blank; "" unless
// the frame has both.
CString id3FieldsText(ID3_Frame* frame);
// Replaces every genre frame by one TCON frame holding the text as given (nothing for null).
void setGenreFrame(ID3_Tag* tag, const char* text);
// Puts every frame of the tag into the record under its identifier (a later frame replacing
// an earlier one), counting them in the record's counting map and adding "id = value\r\n"
// lines to its info text and COMM texts to its comment text when the record asks. Returns 1.
int dumpId3Frames(ID3_Tag* id3tag, JVTag& tag);
