// The floor the main window's start is measured against: a bare Qt window that shows a list
// of N rows (default 20,000) at the main window's default size, and nothing else.
//
//   bare-list-window [ROWS]
#include <QApplication>
#include <QListWidget>
#include <QStringList>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 20000;
    QStringList texts;
    texts.reserve(rows);
    for (int i = 0; i < rows; i++) texts << QString("Song %1").arg(i, 7, 10, QChar('0'));
    QListWidget list;
    list.setWindowTitle("bare list");
    list.addItems(texts);
    list.setCurrentRow(0);
    list.resize(1024, 700);
    list.show();
    return app.exec();
}
