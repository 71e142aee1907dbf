// The floor the main window's start is measured against: a bare Qt window that shows a list
// of N rows (default 20,000) at the main window's default size, and nothing else. The rows
// come from a model that makes each row's text only when the view asks for it, and all rows
// are one height, as the library's lists are: the view lays out no row it does not show.
// (A QListWidget makes an item for every row first, a third of a second at 20,000 rows, and
// is no floor for a window whose lists are filled lazily.)
//
//   bare-list-window [ROWS]
#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <cstdlib>

namespace {

class SongRows : public QAbstractListModel {
public:
    explicit SongRows(int rows) : rows_(rows) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return QString("Song %1").arg(index.row(), 7, 10, QChar('0'));
    }

private:
    int rows_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SongRows rows(argc > 1 ? std::atoi(argv[1]) : 20000);
    QListView list;
    list.setWindowTitle("bare list");
    list.setUniformItemSizes(true);
    list.setModel(&rows);
    list.setCurrentIndex(rows.index(0));
    list.resize(1024, 700);
    list.show();
    return app.exec();
}
