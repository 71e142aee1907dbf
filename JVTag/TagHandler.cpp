#include "JVTag/TagHandler.h"

#include <climits>
#include <new>

#include "JVTag/JVTag.h"
#include "platform/CFile.h"
#include "util/FileUtil.h"

int TagHandler::getArt(JVTag& tag, const CString& path, BYTE** data, int* len,
                       const CString& name) const {
    return findFolderArt(tag, path, data, len, name);
}

int TagHandler::setArt(JVTag& tag, const CString& path, BYTE**, int*) const {
    return tag.fail("the tags of " + path + " cannot hold a picture");
}

int findFolderArt(JVTag&, const CString& path, BYTE** data, int* len, const CString& name) {
    CString folder = FileUtil::DirName(path);
    if (folder.IsEmpty())
        folder = ".";  // a bare file name lies in the current folder
    if (folder != "/")
        folder += "/";
    CFile file;
    if (!file.Open(folder + "folder.jpg", CFile::modeRead) &&
        !file.Open(folder + "cover.jpg", CFile::modeRead) &&
        !file.Open(folder + name + ".jpg", CFile::modeRead)) {
        return 0;
    }
    const int64_t size = file.GetLength();
    if (size < 0 || size > INT_MAX)
        return 0;
    *len = static_cast<int>(size);
    BYTE* block = new (std::nothrow) BYTE[static_cast<size_t>(size) + 1];
    if (!block)
        return 0;
    if (file.Read(block, static_cast<UINT>(size)) != static_cast<UINT>(size)) {
        delete[] block;
        return 0;
    }
    *data = block;
    return 1;
}
