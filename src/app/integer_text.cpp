/*
 * Parses text to a 32-bit integer in one pass: blanks, sign, base prefix, digits. The value is
 * gathered in 64 bits and its range checked at the end, so both limits can be reached exactly.
 */
#include "app/integer_text.h"

#include "common/error.h"

namespace quorvel {

std::int32_t StrToInt(const std::string& text) {
    const auto fail = [&]() -> std::int32_t { throw Error("'" + text + "' is not a valid integer value"); };
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Rejects empty text, a lone sign and a bare prefix.
    if (i == text.size()) return fail();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return fail();
        value = value * base + digit;
        // Stops long input before the 64-bit value can overflow. The bound lies above the final
        // range so that $FFFFFFFF gets through: 4294967295 less 4294967296 gives -1.
        if (value > std::int64_t{1} << 32) return fail();
    }
    if (negative) value = -value;
    // Hexadecimal may spell the bit pattern of a negative number ($FFFFFFFF is -1).
    if (base == 16 && !negative && value > INT32_MAX && value <= UINT32_MAX) value -= std::int64_t{1} << 32;
    // The sign is already applied, so -2147483648 passes while 2147483648 without a sign fails.
    if (value < INT32_MIN || value > INT32_MAX) return fail();
    return static_cast<std::int32_t>(value);
}

} // namespace quorvel
