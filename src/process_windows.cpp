#include <windows.h>

#include "process.h"

void prepare_process() {
  // A write to a closed pipe fails with an error on Windows already. What remains is the
  // dialog box the system may open on a drive error, which would hold a build up.
  (void)SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}
