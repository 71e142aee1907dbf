#include "JVTag/VorbisCommentValues.h"

#include <string>
#include <unordered_map>

#include "JVTag/FieldValues.h"
#include "JVTag/JVTag.h"
#include "JVTag/TagHandler.h"
#include "util/String.h"

namespace {

// Fields read as one number, under their tag keys and under their comment names.
bool takesFirstValue(const CString& key) {
    return key == "TRCK" || key == "TYER" || key == "TRACKNUMBER" || key == "DATE";
}

CString nameOf(const CString& entry) {
    const int equals = entry.Find('=');
    return equals < 0 ? entry : entry.Left(equals);
}

CString valueOf(const CString& entry) {
    const int equals = entry.Find('=');
    return equals < 0 ? CString() : entry.Mid(equals + 1);
}

CString keyOf(const TagHandler& handler, const CString& entry) {
    return handler.toTagKey(String::toUpper(nameOf(entry)));
}

// The comments of each field, in the file's order, fields in the order they first appear.
using EntryGroups = std::vector<std::pair<CString, std::vector<CString>>>;

EntryGroups groupByKey(const TagHandler& handler, const CStringList& entries) {
    EntryGroups groups;
    std::unordered_map<std::string, size_t> index;
    for (POSITION pos = entries.GetHeadPosition(); pos;) {
        const CString& entry = entries.GetNext(pos);
        const CString key = keyOf(handler, entry);
        const auto found = index.emplace(key.str(), groups.size());
        if (found.second)
            groups.emplace_back(key, std::vector<CString>());
        groups[found.first->second].second.push_back(entry);
    }
    return groups;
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

void VorbisCommentValues::keepSeparateValues(const TagHandler& handler,
                                             const CStringList& oldEntries, CStringArray& entries) {
    // The reading of each field the file names more than once, with its old comments.
    std::unordered_map<std::string, std::pair<CString, const std::vector<CString>*>> repeated;
    const EntryGroups groups = groupByKey(handler, oldEntries);
    for (const auto& group : groups) {
        if (group.second.size() < 2)
            continue;
        std::vector<CString> values;
        for (const CString& entry : group.second) {
            if (!valueOf(entry).IsEmpty())
                values.push_back(valueOf(entry));
        }
        repeated[group.first.str()] = {reading(group.first, values), &group.second};
    }
    if (repeated.empty())
        return;
    std::vector<CString> keys;
    std::unordered_map<std::string, int> newEntries;
    for (int i = 0; i < entries.GetSize(); ++i) {
        keys.push_back(keyOf(handler, entries[i]));
        ++newEntries[keys.back().str()];
    }
    CStringArray result;
    for (int i = 0; i < entries.GetSize(); ++i) {
        const std::string& key = keys[static_cast<size_t>(i)].str();
        const auto found = repeated.find(key);
        if (found == repeated.end() || newEntries[key] != 1 || found->second.first.IsEmpty() ||
            valueOf(entries[i]) != found->second.first) {
            result.Add(entries[i]);
            continue;
        }
        for (const CString& old : *found->second.second) result.Add(old);
    }
    entries.Copy(result);
}
