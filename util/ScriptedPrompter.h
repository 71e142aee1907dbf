// A prompter for tests and window-less runs: it records every box it is given and answers
// from a script of answers, then with a fixed answer once the script is used up.
// Safe to use from several threads.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

#include "util/AppMessageBox.h"

class ScriptedPrompter : public Prompter {
public:
    explicit ScriptedPrompter(std::vector<int> answers = {}, int answerAfterScript = 1);

    int prompt(const MessageBoxRequest& box) override;

    // Appends an answer to the script (1 OK, 0 Cancel).
    void addAnswer(int answer);
    // Every box so far, oldest first.
    std::vector<MessageBoxRequest> boxes() const;
    size_t count() const;
    // The latest box; an empty request when there was none.
    MessageBoxRequest last() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::deque<int> script_;
    int answerAfterScript_;
    std::vector<MessageBoxRequest> boxes_;
};
