#include "util/AppMessageBox.h"

#include <atomic>

#include "util/Logger.h"

namespace {

// Without a window there is nobody to ask: the box goes to the log and OK is the answer.
class LogPrompter : public Prompter {
public:
    int prompt(const MessageBoxRequest& box) override {
        logger.write("Message box:", box.title);
        if (!box.logText)
            logger.write(box.text);
        return 1;
    }
};

LogPrompter defaultPrompter;
std::atomic<Prompter*> current{&defaultPrompter};

}  // namespace

int AppMessageBox(const CString& caption, const CString& text, BOOL logText, BOOL showCancel,
                  int tabWidth) {
    MessageBoxRequest box;
    box.caption = caption;
    box.title = "Jukovant " + caption;
    box.text = text;
    box.logText = logText ? TRUE : FALSE;
    box.showCancel = showCancel ? TRUE : FALSE;
    box.tabWidth = tabWidth;
    if (box.logText)
        logger.write(text);
    return current.load()->prompt(box) == 1 ? 1 : 0;
}

Prompter* setPrompter(Prompter* prompter) {
    return current.exchange(prompter ? prompter : &defaultPrompter);
}

Prompter* currentPrompter() {
    return current.load();
}
