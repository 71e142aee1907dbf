// The records of a tree level other than " all", in list order, for tests that walk a
// library's tree as its search does.
#pragma once

#include <vector>

#include "library/MDatabase.h"
#include "library/MList.h"
#include "library/MRecord.h"

inline std::vector<MRecord> nonAllRecords(const MList& list) {
    std::vector<MRecord> out;
    for (MListIter it(list); it.more();) {
        const MRecord r = it.next();
        if (r.labelView() != MDatabase::kAll)
            out.push_back(r);
    }
    return out;
}
