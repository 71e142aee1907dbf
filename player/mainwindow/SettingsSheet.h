// The main window's settings sheet: the General, Display and Remote pages over the window's
// settings store, in that order, and the "Configuration" sheet that shows them. The page
// objects and the sheet are made at the first showing and kept for the run, so the pages keep
// their values between showings; each page's window is made only when its tab is first shown.
// While the Remote page's window exists the page holds the receiver; the remote's keys that
// the page does not learn or test drive the sheet as they drive any dialog (DialogRemote), or
// go to remoteKey when the owner set it. User-interface thread only.
#pragma once

#include <functional>
#include <memory>

class CConfigDisplayPage;
class CConfigFilesPage;
class CConfigIrman;
class CConfigSheet;
class CWnd;
class JVConfig;

class SettingsSheet {
public:
    // Neither is owned; both outlive this object. The store's pages must exist (addPages).
    SettingsSheet(JVConfig& config, CWnd* owner);
    ~SettingsSheet();

    // Shows the sheet modally until OK or Cancel; QDialog's result code.
    int run();

    // Where the remote's keys go while the Remote page holds the receiver and neither learns
    // nor tests (the window's own key handling, so the transport keys still play); unset, the
    // navigation keys drive the sheet and the others are dropped.
    std::function<void(int function, bool repeat)> remoteKey;

    // Null before the first showing.
    CConfigSheet* sheet() const { return sheet_.get(); }
    CConfigFilesPage* generalPage() const { return general_.get(); }
    CConfigDisplayPage* displayPage() const { return display_.get(); }
    CConfigIrman* remotePage() const { return remote_.get(); }

private:
    void make();
    void idleKey(int function, bool repeat);

    JVConfig& config_;
    CWnd* owner_;
    std::unique_ptr<CConfigFilesPage> general_;
    std::unique_ptr<CConfigDisplayPage> display_;
    std::unique_ptr<CConfigIrman> remote_;
    std::unique_ptr<CConfigSheet> sheet_;  // last: it goes before the pages whose windows it holds
};
