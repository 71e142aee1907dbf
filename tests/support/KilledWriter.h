// What a writer killed between its write and its rename leaves beside its target: a child
// process writes new contents for target through an AtomicFile, syncs them, and is killed
// with SIGKILL before the rename.
#pragma once

#include "platform/CString.h"

namespace testsupport {

// The temporary file the killed writer left; empty when the child could not write it.
CString leftoverOfKilledWrite(const CString& target);

}  // namespace testsupport
