// One skinned list box as the library cascade and the playlist see it. Genres and artists are
// listed in order of their names, as are albums when the settings ask for it (sorted: null
// for a list kept in the library's order). The list box outlives the view.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "controls/widgets/CSkinListBox.h"
#include "player/lists/LibraryLists.h"

class ListBoxView : public LibraryListView {
public:
    explicit ListBoxView(CSkinListBox& list, std::function<bool()> sorted = {})
        : list_(list), sorted_(std::move(sorted)) {}

    int count() const override { return list_.GetCount(); }
    int selection() const override { return list_.GetCurSel(); }
    CString text(int row) const override;
    intptr_t data(int row) const override { return static_cast<intptr_t>(list_.GetItemData(row)); }
    void select(int row) override { list_.SetCurSel(row); }
    void fill(const ListRows& given) override;
    // Queued: a refill runs inside the list's own paint, which would swallow a direct update.
    void repaint() override;

private:
    // The rows' places in order_, in order of their names ignoring case as QString compares
    // them; rows of equal names in the order given.
    void orderByName(const ListRows& given);

    CSkinListBox& list_;
    std::function<bool()> sorted_;
    // The sort's room, kept from one fill to the next: a search's list of every artist at a
    // million songs would take megabytes of fresh memory each time.
    std::vector<std::string_view> names_;
    std::vector<QString> keys_;
    std::vector<uint8_t> ascii_;
    std::vector<size_t> order_;
};
