#include "JVTag/VorbisCommentValues.h"

#include <string>
#include <unordered_map>

#include "JVTag/FieldValues.h"
#include "JVTag/JVTag.h"

namespace {

// Fields read as one number, under their tag keys and under their comment names.
bool takesFirstValue(const CString& key) {
    return key == "TRCK" || key == "TYER" || key == "TRACKNUMBER" || key == "DATE";
}

}  // namespace

void VorbisCommentValues::add(const CString& key, const CString& value) {
    if (key.IsEmpty() || value.IsEmpty())
        return;
    const auto found = index_.emplace(key.str(), fields_.size());
    if (found.second)
        fields_.emplace_back(key, std::vector<CString>());
    fields_[found.first->second].second.push_back(value);
}

void VorbisCommentValues::store(JVTag& tag) const {
    for (const auto& field : fields_) tag.set(field.first, reading(field.first, field.second));
}

CString VorbisCommentValues::reading(const CString& key, const std::vector<CString>& values) {
    return joinFieldValues(values, takesFirstValue(key));
}
