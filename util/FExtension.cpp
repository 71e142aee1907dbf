#include "util/FExtension.h"

int FExtension::lastDot() const {
    const int dot = path_.ReverseFind('.');
    return dot >= 1 ? dot : -1;
}

CString FExtension::ext() const {
    const int dot = lastDot();
    return dot < 0 ? CString() : path_.Mid(dot + 1);
}

CString FExtension::filename() const {
    const int dot = lastDot();
    return dot < 0 ? CString() : path_.Left(dot);
}
