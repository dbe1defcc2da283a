// The switches that tests turn to see and steer the safe-save helper, as one
// probe given to the process (SaveProbe.h).

#include "platform/SafeSave.h"
#include "platform/SaveProbe.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ulv {

namespace {

class TestProbe final : public SaveProbe {
public:
    void step(std::string_view what) override
    {
        if (steps)
            steps->emplace_back(what);
        if (hook)
            hook(what);
    }
    long long writeLimit() const override { return limit; }
    bool unnamedTemporaries() const override { return unnamed; }
    int failure(std::string_view what) const override { return what == failingStep ? failingError : 0; }

    long long limit = -1;
    std::vector<std::string>* steps = nullptr;
    std::function<void(std::string_view)> hook;
    bool unnamed = true;
    std::string failingStep;
    int failingError = 0;
};

// Given to the process before any test runs, and never taken back.
TestProbe& probe()
{
    static TestProbe* const probe = [] {
        static TestProbe made;
        setSaveProbe(&made);
        return &made;
    }();
    return *probe;
}

} // namespace

void setWriteLimitForTesting(long long bytes)
{
    probe().limit = bytes;
}

void setSaveStepsForTesting(std::vector<std::string>* steps)
{
    probe().steps = steps;
}

void setSaveStepHookForTesting(std::function<void(std::string_view)> hook)
{
    probe().hook = std::move(hook);
}

void setStepFailureForTesting(std::string_view step, int error)
{
    probe().failingStep = error ? std::string(step) : std::string();
    probe().failingError = error;
}

void setUnnamedTemporariesForTesting(bool allowed)
{
    probe().unnamed = allowed;
}

} // namespace ulv
