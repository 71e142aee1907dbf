// The "Configuration" sheet: one tab a page, with OK, Cancel, Apply and Help. A page's window
// is made the first time its tab is shown during one showing; OK, Apply and Cancel reach only
// the pages whose window was made in that showing, and every window is given back to its page
// when the sheet closes. The sheet keeps its place in the settings (SettingsDlgX/Y), written at
// OK. The pages are not owned; they outlive the sheet. User-interface thread only.
#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>
#include <vector>

#include "controls/settings/SheetPage.h"

class JVConfig;
class QPushButton;
class QTabBar;
class QTabWidget;

class CConfigSheet : public QDialog {
    Q_OBJECT

public:
    CConfigSheet(JVConfig& config, std::vector<SheetPage*> pages, QWidget* parent = nullptr);
    ~CConfigSheet() override;

    // The help page of the page at index: Configuration.htm in the resource folder with the
    // page's anchor; an empty URL when the resource folder is unknown.
    static QUrl helpUrl(int pageIndex);
    // Opens a help URL; the desktop's browser by default, a recorder in tests.
    std::function<bool(const QUrl&)> openUrl;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    bool isPageCreated(int index) const;
    // Shows the page at index, making its window when needed; false when the page that is
    // shown refuses to be left.
    bool showPage(int index);
    QPushButton* applyButton() const { return apply_; }
    QTabBar* tabBar() const;
    // Shows the page step places on, round the ends (Ctrl+Tab, Ctrl+PgDn and back).
    void turnPage(int step);

    // The three buttons as the user presses them.
    void pressOk();
    void pressApply();
    void pressCancel();
    void pressHelp();

    // Makes the window of the first page, places the sheet and runs it modally.
    int exec() override;

protected:
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void keepOnScreen();
    void onTabChanged(int index);
    // Apply to every created page; false when one of them keeps the sheet open.
    bool applyPages();
    void releaseWindows();
    void ensureWindow(int index);

    JVConfig& config_;
    std::vector<SheetPage*> pages_;
    std::vector<QWidget*> windows_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* apply_ = nullptr;
    int shownIndex_ = -1;
    bool switching_ = false;
    bool placed_ = false;
};
