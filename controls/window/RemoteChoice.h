// A list whose current row is a setting that takes effect as soon as the row moves (the Remote
// page's receiver type). The remote's Up and Down pass such a list as one control instead of
// walking its rows, so that the controls below it are reached without changing it on the
// way; Left and Right move its row, as they change a combo box's entry. The keyboard is not
// affected. User-interface thread.
#pragma once

#include <QVariant>
#include <QWidget>

namespace RemoteChoice {

inline constexpr const char* kProperty = "jvRemoteChoice";

inline void mark(QWidget* list) {
    list->setProperty(kProperty, true);
}

inline bool isMarked(const QWidget* widget) {
    return widget && widget->property(kProperty).toBool();
}

}  // namespace RemoteChoice
