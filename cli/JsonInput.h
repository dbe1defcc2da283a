#pragma once
// Reading the JSON document a pack command is given, and saying in
// Portuguese, with line and column, why a text is no JSON.

#include <nlohmann/json.hpp>

#include <string>

namespace ulv::cli {

// Documents deeper than this are refused before anything reads them: ours
// are four levels deep, and a document of thousands of levels is an attack.
inline constexpr int kMaxJsonDepth = 64;

// The JSON document of a file or of standard input, member order kept; false
// after saying why. A key given twice in one object and a key holding a NUL
// character are refused, naming the field ("o campo entries[0].Leader
// aparece mais de uma vez").
bool readJsonInput(const std::string& path, nlohmann::ordered_json& document);
// The same for text already read from `path`.
bool parseJson(const std::string& path, const std::string& text, nlohmann::ordered_json& document);

// Why `text` is no JSON ("linha 2, coluna 5: um número inválido perto de
// '1.e'"); empty when it is one.
std::string jsonFault(const std::string& text);

} // namespace ulv::cli
