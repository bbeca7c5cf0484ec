// Text to a whole number (StrToInt): the rule the depth lists apply to their text.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// Leading blanks, then an optional sign, then decimal digits, or "$" or "0x"
// and hexadecimal digits; nothing may follow, and the value must fit 32 bits.
// Anything else throws Error("'<text>' is not a valid integer value").
std::int32_t StrToInt(const std::string& text);

} // namespace quorvel
