#pragma once
// How the platform's free functions tell why they failed, as errno does: a
// function returns its plain result (false, -1, an empty value) and the
// reason of the last failure on this thread is lastSystemError(), in
// Portuguese, the words every message shows after the name of the file.
// Each function whose comment names lastSystemError() sets it when it fails
// and clears it when it succeeds, so read it right after the call. Objects that can fail
// (SafeWriter, FolderLock, the stores) keep their own lastError() instead.

#include <string>

namespace ulv {

const std::string& lastSystemError();

// For the functions that report through lastSystemError(): the reason of a
// failure, the text of a system error number (see SystemError.h), or none.
void setLastError(std::string reason);
void setLastErrorNumber(int error);
void clearLastError();

} // namespace ulv
