#pragma once
// What a save tells of itself, and what may steer it: a probe that tests
// give the process to record a save's steps, stop it at one, fill the disk
// or take unnamed temporary files away. Programs set none, and every save
// then runs as the platform lets it.

#include <string_view>

namespace ulv {

class SaveProbe {
public:
    virtual ~SaveProbe() = default;
    // Called as each step of a save begins: "create temporary", "write",
    // "flush file", "rename", "flush folder", "flush file system", "write
    // in place", ...
    virtual void step(std::string_view) {}
    // The byte count after which the writes of each file fail as on a full
    // disk, or -1. A file written in place reserves its room first, so it
    // fails before a byte of it changes.
    virtual long long writeLimit() const { return -1; }
    // False: the file system looks as if it had no unnamed temporary files,
    // so that the named ones are used.
    virtual bool unnamedTemporaries() const { return true; }
    // The error number with which the step (as step() names it) fails, as
    // a disk that gives up there would; 0: it runs as the platform lets it.
    virtual int failure(std::string_view) const { return 0; }
};

// The probe of every save of this process from now on (null: none). The
// probe must outlive the saves that use it.
void setSaveProbe(SaveProbe* probe);

} // namespace ulv
