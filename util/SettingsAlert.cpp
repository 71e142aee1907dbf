#include "util/SettingsAlert.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/Registry.h"
#include "util/AppMessageBox.h"
#include "util/Logger.h"

namespace {

// A box about a failed write was shown and no write has worked since.
std::atomic<bool> failureShown{false};

struct BatchState {
    int depth = 0;
    std::vector<CString> reasons;  // distinct, in the order they came
};

thread_local BatchState batch;

void showFailure(const std::vector<CString>& reasons) {
    CString text = "Settings could not be saved:\r\n";
    for (const CString& reason : reasons) text += reason + "\r\n";
    text += "Settings changed now apply only until Jukovant is closed.";
    failureShown = true;
    // The failures are in the log already, each with its value.
    AppMessageBox("Error", text, FALSE, FALSE, 0);
}

}  // namespace

void SettingsAlert::writeFailed(const CString& what, const CString& reason) {
    const CString why = reason.IsEmpty() ? CString("the settings store cannot be used") : reason;
    logger.write("Setting not saved:", what + ":", why);
    if (batch.depth > 0) {
        if (std::find(batch.reasons.begin(), batch.reasons.end(), why) == batch.reasons.end())
            batch.reasons.push_back(why);
        return;
    }
    if (!failureShown.load())
        showFailure({why});
}

void SettingsAlert::writeWorked() {
    failureShown = false;
}

void SettingsAlert::showStoreNotices() {
    if (!logger.isOpen)
        return;
    for (CString notice = RegTakeStoreNotice(); !notice.IsEmpty(); notice = RegTakeStoreNotice()) {
        AppMessageBox("Error", notice, TRUE, FALSE, 0);
    }
}

SettingsAlert::Batch::Batch() {
    ++batch.depth;
}

SettingsAlert::Batch::~Batch() {
    if (--batch.depth > 0 || batch.reasons.empty())
        return;
    const std::vector<CString> reasons = std::move(batch.reasons);
    batch.reasons.clear();
    showFailure(reasons);
}
