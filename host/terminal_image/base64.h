// Base64 (RFC 4648, with padding), for the payloads of terminal image protocols.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends `bytes` in base64 to `out`.
void AppendBase64(std::string_view bytes, std::string& out);
