// ASF files of any bytes. The header model never reads outside its input; a header it takes
// in, edited and rebuilt, reads back with the same attributes; and the editor and the WMA
// tag handler take a whole file of any bytes (an in-memory file) without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "JVTag/JVTag.h"
#include "JVTag/WmaTag.h"
#include "platform/AsfHeader.h"
#include "tests/support/FuzzInputFile.h"

namespace {

using platform::AsfAttribute;
using platform::AsfHeader;

std::vector<AsfAttribute> listOf(const AsfHeader& header) {
    std::vector<AsfAttribute> out;
    for (size_t i = 0; i < header.count(); ++i) out.push_back(header.get(i));
    return out;
}

bool same(const std::vector<AsfAttribute>& a, const std::vector<AsfAttribute>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].language != b[i].language ||
            a[i].value != b[i].value) {
            return false;
        }
    }
    return true;
}

void editAndRebuild(std::string_view bytes) {
    AsfHeader header;
    if (!header.parse(bytes))
        return;
    for (const AsfAttribute& a : listOf(header)) WmaTag::attributeToText(a.type, a.value);
    AsfAttribute text{"Title", platform::WMT_TYPE_STRING, 0, std::string("x\0\0\0", 4)};
    AsfAttribute number{"WM/Fuzz", platform::WMT_TYPE_DWORD, 0, std::string(4, '\7')};
    AsfAttribute large{"WM/Large", platform::WMT_TYPE_BINARY, 0, std::string(70000, 'L')};
    header.add(text, nullptr);
    header.add(number, nullptr);
    header.add(large, nullptr);
    if (header.count() > 1 && !header.isReadOnly(1))
        header.remove(1);
    std::string built;
    if (!header.build(0, built))
        return;
    AsfHeader again;
    if (!again.parse(built) || !same(listOf(header), listOf(again)))
        std::abort();
}

void readAsFile(const uint8_t* data, size_t size) {
    const CString path = fuzzInputFile("asf-fuzz", data, size);
    if (path.IsEmpty())
        return;
    WmaTag handler;
    JVTag tag;
    handler.read(tag, path, 0);
    handler.getInfo(tag, path);
    WmaTag::getDuration(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    editAndRebuild(std::string_view(reinterpret_cast<const char*>(data), size));
    readAsFile(data, size);
    return 0;
}
