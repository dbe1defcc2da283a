#pragma once
// The one way a pack command goes from a JSON document to a written file,
// with its messages.

#include "cli/Command.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace ulv::cli {

// One line per error naming the input, then that nothing was written; gives
// kProblem.
int nothingWritten(const std::string& input, const std::string& output, const std::vector<std::string>& errors);
void warn(const std::string& input, const std::vector<std::string>& warnings);

// A pack command: JSON SAIDA read from the invocation, the document read and
// handed to `decode` (which fills its errors and warnings), and when it holds
// no error, `write` to the output (false with the reason).
using Decode = std::function<bool(const nlohmann::ordered_json& document, std::vector<std::string>& errors,
                                  std::vector<std::string>& warnings)>;
using Write = std::function<bool(const std::string& output, std::string& reason)>;
int pack(const Invocation& call, const Decode& decode, const Write& write);

} // namespace ulv::cli
