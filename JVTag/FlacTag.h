// Tags of FLAC files: the VORBIS_COMMENT block, stream information and pictures read through
// libFLAC++; comments written by the in-process metadata editor, pictures through a
// metadata chain. Only regular files are read, opened without blocking (platform::FileView);
// libFLAC then reads that same opened file through its /proc/self/fd name, so a FIFO or a
// device named .flac never reaches it. Writers of one file take turns (an flock on it):
// libFLAC rewrites metadata in place when it fits the padding, and its temporary file for a
// whole rewrite has a fixed name, so two writers at once would mix their blocks. A write
// goes to the file a link names. A file without a comment block reads with no tags, and a
// write gives it one. A file whose metadata libFLAC refuses is read as FlacMetadataWalk
// mends it, the damage noted in the record. Anyone who may read a file may lock it, so a
// writer waits for the lock a few seconds at most (setLockWait), then fails with the reason.
// Every write goes through a FlacWriteGuard: a file whose blocks do not add up is refused,
// and a write that cost the audio is undone.
#pragma once

#include <FLAC++/metadata.h>

#include <chrono>

#include "JVTag/MappedTagHandler.h"
#include "platform/FileLock.h"

class FlacMetadataWalk;
class FlacWriteGuard;
class VorbisCommentValues;
namespace platform {
class FileView;
}

class FlacTag : public MappedTagHandler {
public:
    FlacTag();

    // How long every write waits for another holder of the file's lock (3 s), and how it
    // pauses meanwhile (a sleep when null); tests set both, before any write runs.
    static void setLockWait(std::chrono::milliseconds limit, platform::FileLock::Pause pause);

    int read(JVTag& tag, const CString& path, int convertKeys) const override;
    int write(JVTag& tag, const CString& path) const override;
    int getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
               const CString& name) const override;
    int setArt(JVTag& tag, const CString& path, BYTE** data, int* len) const override;

    // A malloc'ed argument vector of heap copies of the list's entries, ended by a null
    // pointer; returns the count (0 and no vector for an empty list).
    static int argvFromList(const CStringList& list, char*** out);
    static void freeArgv(int count, char** argv);

private:
    // The record's fields from the comments, a field named more than once read by the
    // rule of VorbisCommentValues.
    void storeComments(JVTag& tag, const FLAC::Metadata::VorbisComment& comments,
                       int convertKeys) const;
    void storeComment(JVTag& tag, const CString& name, const CString& value, int convertKeys,
                      VorbisCommentValues& values) const;
    // One entry as libFLAC hands it over: one it finds not legal is left out.
    void storeEntry(JVTag& tag, const FLAC::Metadata::VorbisComment::Entry& entry, int convertKeys,
                    VorbisCommentValues& values) const;
    // The read of a damaged file as the walk read it: what it takes is stored and the
    // damage noted in the record.
    int readMended(JVTag& tag, const CString& path, const FlacMetadataWalk& walk, int convertKeys,
                   const CString& damage) const;
    // Every comment of the file at path, read through fileName (the name libFLAC opens), as
    // "NAME=value" (or just NAME when the value cannot be converted). Fails with the reason
    // when the file is not a readable FLAC file; a file without comments, or without a
    // comment block, gives 1 and no entries.
    int readFlacComments(JVTag& tag, const CString& path, const CString& fileName,
                         CStringList& entries) const;
    // Before a write: refuses a damaged file (FlacWriteGuard) with the reason in the record.
    static int takeGuard(JVTag& tag, const CString& path, platform::FileView& file,
                         FlacWriteGuard& guard);
    // After it: 1 when the audio came through; else the file is put back and 0 says why.
    static int confirmGuard(JVTag& tag, const CString& path, platform::FileView& file,
                            FlacWriteGuard& guard);
};
