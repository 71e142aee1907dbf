// The choices of the export options dialog, as the export reads them.
#pragma once

#include "platform/CString.h"

struct ExportOptions {
    int genre = 0;
    int artist = 0;
    int album = 0;
    int song = 0;
    int track = 0;
    int length = 0;
    int year = 0;
    int csv = 0;
    int html = 0;
    int audioFile = 0;
    CString folder;    // ends in '/'
    CString fileName;  // without extension
    CString templatePath;
    CString extraKeys;  // tag keys separated by commas
};
