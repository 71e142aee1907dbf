// The Open command's file filter: the tag library's extensions with "wav" added, sorted, as
// "flac,mp3,ogg,wav,wma files{*.flac;...}|*.flac;...|All Files {*.*}|*.*||", and the same
// filter in the syntax of Qt's file dialog.
#pragma once

#include <QString>
#include <vector>

#include "platform/CString.h"

CString openFileFilter(std::vector<CString> extensions);
// "label{patterns}|patterns|..." pairs become "label (patterns);;..." with blanks between the
// patterns; "*.*" becomes "*".
QString qtFileFilter(const CString& filter);
