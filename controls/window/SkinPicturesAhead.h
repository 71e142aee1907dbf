// A skin folder's pictures read on a thread of its own while the start shows its splash, for
// the skin to take instead of reading them itself (Skin::takeAhead). The *.bmp files directly
// in the folder are read as SkinPictureFile reads them, up to 32 MiB in all; a picture it
// refuses, or one past that, is left out, and the skin reads that one itself when a window
// asks for it (with the reason in the log). Reading is all the thread does.
//
// Made and taken on one thread; the reading runs on its own.
#pragma once

#include <QImage>
#include <map>
#include <string>
#include <thread>

#include "platform/CString.h"

class SkinPicturesAhead {
public:
    using Pictures = std::map<std::string, QImage>;

    // Begins reading the pictures of folder. Without a thread to be had, nothing is read.
    explicit SkinPicturesAhead(const CString& folder);
    SkinPicturesAhead(const SkinPicturesAhead&) = delete;
    SkinPicturesAhead& operator=(const SkinPicturesAhead&) = delete;
    ~SkinPicturesAhead();

    const CString& folder() const { return folder_; }
    // Waits for the reading and hands over what was read, by file name, once.
    Pictures take();
    // The pictures of folder, read on the calling thread.
    static Pictures read(const CString& folder);

private:
    CString folder_;
    Pictures pictures_;
    std::thread reader_;
};
