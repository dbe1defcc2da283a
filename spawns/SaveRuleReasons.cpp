#include "spawns/SaveRuleReasons.h"

namespace ulv {

std::vector<std::string> saveTestReasons(const Spawn& s)
{
    unsigned faults = saveTestFaults(s);
    std::vector<std::string> reasons;
    auto offMap = [](const char* name, std::int32_t v) {
        return std::string(name) + " é " + std::to_string(v) + " (fora de 1..4095)";
    };
    if (faults & kMinuteGenerateZero)
        reasons.push_back("MinuteGenerate é 0");
    if (faults & kMaxNumMobNotPositive)
        reasons.push_back("MaxNumMob é " + std::to_string(s.MaxNumMob) + " (precisa ser maior que 0)");
    if (faults & kMinGroupNegative)
        reasons.push_back("MinGroup é " + std::to_string(s.MinGroup) + " (negativo)");
    if (faults & kMaxGroupNegative)
        reasons.push_back("MaxGroup é " + std::to_string(s.MaxGroup) + " (negativo)");
    if (faults & kStartXOffMap)
        reasons.push_back(offMap("StartX", s.StartX));
    if (faults & kStartYOffMap)
        reasons.push_back(offMap("StartY", s.StartY));
    return reasons;
}

std::string saveTestReasonText(const Spawn& s)
{
    std::string text;
    for (const auto& reason : saveTestReasons(s))
        text += (text.empty() ? "" : "; ") + reason;
    return text;
}

} // namespace ulv
