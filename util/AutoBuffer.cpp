#include "util/AutoBuffer.h"

#include <new>

void AutoBuffer::alloc(int size) {
    delete[] p;
    p = size > 0 ? new (std::nothrow) char[static_cast<size_t>(size)]() : nullptr;
}
