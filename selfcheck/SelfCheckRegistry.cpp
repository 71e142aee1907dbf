#include "selfcheck/SelfCheckRegistry.h"

#include <algorithm>

SelfCheckRegistry::~SelfCheckRegistry() {
    delete[] checks_;
}

SelfCheckRegistry& SelfCheckRegistry::instance() {
    static SelfCheckRegistry registry;
    return registry;
}

void SelfCheckRegistry::add(SelfCheck* check) {
    instance().append(check);
}

void SelfCheckRegistry::append(SelfCheck* check) {
    if (size_ == capacity_) {
        int grown = size_ + std::max(size_, 1);
        SelfCheck** block = new SelfCheck*[grown];
        std::copy(checks_, checks_ + size_, block);
        delete[] checks_;
        checks_ = block;
        capacity_ = grown;
    }
    checks_[size_++] = check;
}
