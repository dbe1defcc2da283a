#pragma once
// Where tests see and steer the safe-save helper: the steps of a save, a
// disk that fills up, a file system without unnamed temporary files. Only
// the testing variant of the core library (ULV_TESTING) has them; in the
// release they do nothing and cost nothing. The files that include this
// header are the ones built twice (platform/CMakeLists.txt).

namespace ulv::detail {

#ifdef ULV_TESTING
// Records a step of a save for setSaveStepsForTesting.
void step(const char* what);
// The byte count after which writes fail for setWriteLimitForTesting, or -1.
long long writeLimit();
// False while setUnnamedTemporariesForTesting turns unnamed files off.
bool unnamedAllowed();
#else
inline void step(const char*) {}
inline long long writeLimit()
{
    return -1;
}
inline bool unnamedAllowed()
{
    return true;
}
#endif

} // namespace ulv::detail
