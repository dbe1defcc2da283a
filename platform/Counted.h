#pragma once
// What a store operation returns when its answer is a count that the file's
// format fixes (the entries written, the items read): whether it did its
// job, and that count. When it did not, the store's lastError() says why.

namespace ulv {

struct Counted {
    bool ok = false;
    int count = 0;
};

} // namespace ulv
