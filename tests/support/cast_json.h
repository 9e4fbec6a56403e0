// A strict reader of JSON for the tests of the asciicast files: every rule of the grammar,
// raw control characters refused, escapes decoded (surrogate pairs joined, lone surrogates
// refused) and raw bytes accepted only as well-formed UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Kind { kNull, kBoolean, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;               // a string's UTF-8, or a number as written
  std::vector<JsonValue> items;   // an array's items, or an object's values
  std::vector<std::string> keys;  // an object's names, one for each of its items

  // The member named `name`, or nullptr.
  const JsonValue* Member(std::string_view name) const;
};

// `text` as one JSON value, with white space around it only. False with the reason and the
// place in `error`.
bool ParseJson(std::string_view text, JsonValue& value, std::string& error);
