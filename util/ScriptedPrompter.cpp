#include "util/ScriptedPrompter.h"

#include <utility>

ScriptedPrompter::ScriptedPrompter(std::vector<int> answers, int answerAfterScript)
    : script_(answers.begin(), answers.end()), answerAfterScript_(answerAfterScript) {}

int ScriptedPrompter::prompt(const MessageBoxRequest& box) {
    std::lock_guard<std::mutex> guard(mutex_);
    boxes_.push_back(box);
    if (script_.empty())
        return answerAfterScript_;
    const int answer = script_.front();
    script_.pop_front();
    return answer;
}

void ScriptedPrompter::addAnswer(int answer) {
    std::lock_guard<std::mutex> guard(mutex_);
    script_.push_back(answer);
}

std::vector<MessageBoxRequest> ScriptedPrompter::boxes() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return boxes_;
}

size_t ScriptedPrompter::count() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return boxes_.size();
}

MessageBoxRequest ScriptedPrompter::last() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return boxes_.empty() ? MessageBoxRequest{} : boxes_.back();
}

void ScriptedPrompter::clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    boxes_.clear();
    script_.clear();
}
