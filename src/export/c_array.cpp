/*
 * Turns C source text into byte arrays, and those bytes into pictures. The text is first cut into
 * tokens with its defines set aside; arrays are then found by matching tokens rather than by
 * parsing C, so types and attributes need no grammar. Sizes come from the defines of the same
 * text, and for a .c file from the header beside it when either side is still 0. Drawing is a
 * separate step: the caller supplies the size, and the bytes or binary digits are checked against
 * it before a pixel is written.
 */
#include "export/c_array.h"

#include "common/error.h"
#include "export/c_text.h"
#include "files/extension.h"
#include "files/filebytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <tuple>

namespace quorvel {

namespace {

struct Token {
    enum class Kind { Name, Number, Mark } kind;
    std::string text;
    int line;
};

// The cast matters: isalnum is undefined for a negative char, which a byte of UTF-8 text can be.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens outside comments, strings and preprocessor lines, of the first
// branch of each #if (the headers this reads say the same in every branch,
// for another board); the "#define NAME NUMBER" lines are kept as defines.
std::vector<Token> tokensOf(std::string_view text, std::map<std::string, std::string>& defines) {
    std::vector<Token> tokens;
    std::vector<bool> branchesTaking; // one a nested #if: whether its branch now read is the first
    // Text counts only when every enclosing #if is in its first branch; outside any #if the list
    // is empty and this is true.
    const auto taking = [&] { return std::find(branchesTaking.begin(), branchesTaking.end(), false) == branchesTaking.end(); };
    int line = 1;
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n') {
            ++line, ++i, lineStart = true;
            continue;
        }
        // Leaves lineStart alone, so an indented "#" still opens a directive.
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (text.compare(i, 2, "//") == 0) {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            const std::size_t end = text.find("*/", i + 2);
            // The jump below passes over the comment's newlines, so they are counted here to keep
            // error lines right. An unclosed comment runs to the end of the text.
            for (std::size_t k = i; k < std::min(end, text.size()); ++k) line += text[k] == '\n';
            i = end == std::string_view::npos ? text.size() : end + 2;
            continue;
        }
        if (c == '#' && lineStart) {
            // A backslash takes the next character with it, so a continued line stays in its
            // directive. The closing newline is left for the main loop, which counts it and sets
            // lineStart.
            std::size_t end = i;
            while (end < text.size() && text[end] != '\n') end += text[end] == '\\' && end + 1 < text.size() ? 2 : 1;
            std::string directive(text.substr(i + 1, end - i - 1));
            for (std::size_t k = i; k < end; ++k) line += text[k] == '\n';
            std::size_t at = directive.find_first_not_of(" \t");
            // Compares only the start of the directive, so "if" also covers ifdef and ifndef, and
            // "elif" its longer forms.
            const auto is = [&](const char* word) { return at != std::string::npos && directive.compare(at, std::strlen(word), word) == 0; };
            // The stack is kept up to date inside skipped branches too, or a nested #endif would
            // close the wrong #if. Once false, an entry stays false until its #endif.
            if (is("if")) branchesTaking.push_back(true);
            else if ((is("elif") || is("else")) && !branchesTaking.empty()) branchesTaking.back() = false;
            else if (is("endif") && !branchesTaking.empty()) branchesTaking.pop_back();
            if (taking() && is("define")) {
                std::size_t nameStart = directive.find_first_not_of(" \t", at + 6), nameEnd = nameStart;
                while (nameEnd < directive.size() && isNameChar(directive[nameEnd])) ++nameEnd;
                // The value is the rest of the line without outer blanks or a carriage return. A
                // macro with parameters is stored as well, but its value starts with "(", which
                // literalValue refuses.
                if (nameStart != std::string::npos && nameEnd > nameStart) {
                    const std::size_t valueStart = directive.find_first_not_of(" \t", nameEnd);
                    if (valueStart != std::string::npos)
                        defines[directive.substr(nameStart, nameEnd - nameStart)] =
                            directive.substr(valueStart, directive.find_last_not_of(" \t\r") + 1 - valueStart);
                }
            }
            i = end;
            continue;
        }
        lineStart = false;
        // Skipped text goes by one character at a time, after the checks above, so newlines,
        // comments and directives in it are still seen.
        if (!taking()) {
            ++i;
            continue;
        }
        if (c == '"' || c == '\'') {
            // An escaped quote is passed over together with its backslash and does not end the
            // literal. Nothing is stored, so digits inside a string never become values.
            std::size_t k = i + 1;
            while (k < text.size() && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
            i = k + 1;
            continue;
        }
        if (isNameChar(c)) {
            std::size_t k = i;
            while (k < text.size() && isNameChar(text[k])) ++k;
            // The first character decides the kind, so 0x1F and 10u are each one Number, prefix
            // and suffix included.
            const bool number = std::isdigit(static_cast<unsigned char>(c));
            tokens.push_back({number ? Token::Kind::Number : Token::Kind::Name, std::string(text.substr(i, k - i)), line});
            i = k;
            continue;
        }
        tokens.push_back({Token::Kind::Mark, std::string(1, c), line});
        ++i;
    }
    return tokens;
}

// The value of an integer literal, and the digits of a binary one.
std::optional<std::uint64_t> literalValue(std::string text, std::string* binaryDigits) {
    // Neither u nor l is a hex digit, so dropping the suffix before the base is known cannot eat
    // part of the value.
    while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'l' || text.back() == 'L'))
        text.pop_back();
    int base = 10;
    std::size_t start = 0;
    // A prefix counts only with something after it: a lone "0x" falls to the octal case and fails
    // there on the x. A plain "0" stays decimal.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) base = 16, start = 2;
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) base = 2, start = 2;
    else if (text.size() > 1 && text[0] == '0') base = 8, start = 1;
    if (start >= text.size()) return text == "0" ? std::optional<std::uint64_t>(0) : std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t k = start; k < text.size(); ++k) {
        const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(text[k])));
        const int digit = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : 99;
        // Tests for overflow before multiplying, since unsigned arithmetic would wrap silently. A
        // character that is no digit was given 99, above every base, so it ends here too.
        if (digit >= base || value > (~std::uint64_t{0} - static_cast<unsigned>(digit)) / static_cast<unsigned>(base))
            return std::nullopt;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    // Reached only once the whole literal has proved valid. Leading zeros are kept because each
    // digit is a pixel: 0b0101 adds "0101".
    if (base == 2 && binaryDigits) *binaryDigits += text.substr(start);
    return value;
}

// Appends one element to the array, low byte first when it is 16 bits wide: 0x1234 becomes 0x34,
// 0x12. A value too wide is refused, not cut.
void addValue(CArray& array, const Token& token, bool sixteenBit) {
    const std::optional<std::uint64_t> value = literalValue(token.text, &array.binaryDigits);
    const std::uint64_t largest = sixteenBit ? 0xFFFF : 0xFF;
    if (!value) throw Error("Line " + std::to_string(token.line) + ": '" + token.text + "' is not an integer value");
    if (*value > largest)
        throw Error("Line " + std::to_string(token.line) + ": " + token.text + " does not fit in " +
                    (sixteenBit ? "16" : "8") + " bits");
    array.bytes.push_back(static_cast<std::uint8_t>(*value & 0xFF));
    if (sixteenBit) array.bytes.push_back(static_cast<std::uint8_t>(*value >> 8));
}

// Gives 0, the mark for an unknown size, when the name is missing, its value is no plain integer
// literal or it exceeds kMaxPictureSide. A define that names another macro is not followed.
int definedSize(const std::map<std::string, std::string>& defines, const std::string& name) {
    const auto found = defines.find(name);
    if (found == defines.end()) return 0;
    const std::optional<std::uint64_t> value = literalValue(found->second, nullptr);
    return value && *value <= static_cast<std::uint64_t>(kMaxPictureSide) ? static_cast<int>(*value) : 0;
}

// Maps the array's name to its size macros: logo_bits looks for logo_width and logo_height, while
// logo_map and logo both look for LOGO_WIDTH and LOGO_HEIGHT.
void takeDefinedSize(CArray& array, const std::map<std::string, std::string>& defines) {
    std::string base = array.name;
    if (base.ends_with("_bits")) {
        base.resize(base.size() - 5);
        array.width = definedSize(defines, base + "_width");
        array.height = definedSize(defines, base + "_height");
        return;
    }
    if (base.ends_with("_map")) base.resize(base.size() - 4);
    array.width = definedSize(defines, macroPrefix(base) + "_WIDTH");
    array.height = definedSize(defines, macroPrefix(base) + "_HEIGHT");
}

// Walks back from the array's name to the end of the previous statement or block, so a type used
// by an earlier declaration has no say in this one.
bool sixteenBitType(const std::vector<Token>& tokens, std::size_t nameAt) {
    for (std::size_t k = nameAt; k-- > 0;) {
        const std::string& t = tokens[k].text;
        if (t == ";" || t == "}" || t == "{") break;
        if (t == "uint16_t" || t == "int16_t" || t == "short" || t == "uint16" || t == "u16") return true;
    }
    return false;
}

} // namespace

std::vector<CArray> arraysOfC(std::string_view text) {
    std::map<std::string, std::string> defines;
    const std::vector<Token> tokens = tokensOf(text, defines);
    std::vector<CArray> arrays;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Kind::Name || tokens[i + 1].text != "[") continue;
        std::size_t k = i + 2;
        while (k < tokens.size() && tokens[k].text != "]") ++k;
        // Attributes and qualifiers may stand between the brackets and "=".
        std::size_t equals = k + 1;
        // Stopping at ";" keeps a mere declaration, such as an extern one, from borrowing the "="
        // of a later array. Further brackets, as in a[2][8], are passed over.
        while (equals < tokens.size() && tokens[equals].text != "=" && tokens[equals].text != ";" &&
               tokens[equals].text != "{")
            ++equals;
        if (equals + 1 >= tokens.size() || tokens[equals].text != "=" || tokens[equals + 1].text != "{") continue;
        CArray array;
        array.name = tokens[i].text;
        const bool sixteenBit = sixteenBitType(tokens, i);
        array.sixteenBit = sixteenBit;
        // Counts braces so that nested rows run together into one list of bytes. The "}" test
        // lowers depth even when it does not end the array.
        int depth = 0;
        std::size_t at = equals + 1;
        for (; at < tokens.size(); ++at) {
            const Token& t = tokens[at];
            if (t.text == "{") ++depth;
            else if (t.text == "}" && --depth == 0) break;
            else if (t.kind == Token::Kind::Number) {
                // The minus sign is a token of its own, so the number alone would pass for a
                // positive value.
                const bool negative = at > 0 && tokens[at - 1].text == "-";
                if (negative) throw Error("Line " + std::to_string(t.line) + ": -" + t.text + " is negative");
                addValue(array, t, sixteenBit);
            }
        }
        takeDefinedSize(array, defines);
        arrays.push_back(std::move(array));
        // Resumes after the initialiser; without a closing brace this is the end of the tokens and
        // the search stops.
        i = at;
    }
    if (!arrays.empty()) return arrays;
    // With no array found, every number in the text is taken as an 8-bit value, whatever stands
    // between them.
    CArray bare;
    for (const Token& t : tokens)
        if (t.kind == Token::Kind::Number) addValue(bare, t, false);
    if (bare.bytes.empty()) throw Error("The text holds no array and no values");
    return {bare};
}

// Runs the tokenizer only for the defines it collects and drops the tokens. A side that is not
// defined comes back as 0.
std::pair<int, int> sizeDefinedFor(std::string_view text, const std::string& arrayName) {
    std::map<std::string, std::string> defines;
    tokensOf(text, defines);
    CArray array;
    array.name = arrayName;
    takeDefinedSize(array, defines);
    return {array.width, array.height};
}

std::vector<CArray> readCArrays(const std::string& path) {
    // A C text larger than this is no table of a picture within the limits.
    constexpr std::uint64_t kLargestCText = std::uint64_t{3} << 30;
    const auto textOf = [](const FileBytes& bytes) {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    const FileBytes bytes = readWholeFile(path, kLargestCText, "The C file is too large");
    std::vector<CArray> arrays;
    try {
        arrays = arraysOfC(textOf(bytes));
    } catch (const Error& e) {
        // Adds the path to the message but passes the reason on, so callers can still tell
        // failures apart.
        throw Error(path + ": " + e.what(), e.reason());
    }
    const std::string extension = pathExtension(path);
    if (extension != ".c" && extension != ".C") return arrays;
    // Cutting two characters is right only because the check above let through nothing but .c and
    // .C.
    const std::string header = path.substr(0, path.size() - 2) + ".h";
    for (CArray& a : arrays) {
        if (a.width > 0 && a.height > 0) continue;
        try {
            // The header's bytes are a temporary that lives to the end of this statement, long
            // enough for the view into them. Both sides are replaced together, even if the C file
            // gave one; a failed read leaves them as they were.
            std::tie(a.width, a.height) = sizeDefinedFor(textOf(readWholeFile(header, kLargestCText, "")), a.name);
        } catch (const Error&) {
            // No header beside it: the size is asked for.
        }
    }
    return arrays;
}

namespace {

// Repeats each channel's top bits in its empty low bits, so full scale stays full: red 31 gives
// 248 | 7 = 255, and 16 gives 128 | 4 = 132.
Colour widened565(std::uint16_t v) {
    const unsigned r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
    return rgb(static_cast<int>((r << 3) | (r >> 2)), static_cast<int>((g << 2) | (g >> 4)),
               static_cast<int>((b << 3) | (b >> 2)));
}

} // namespace

// Rebuilds the export description these bytes would belong to and has drawnPicture decode them,
// then turns whichever result the layout fills into RGB.
Bitmap pictureOfLayoutBytes(DisplayLayout layout, int width, int height, bool swapBytes,
                            const std::vector<std::uint8_t>& bytes) {
    requirePictureSize("The picture", width, height);
    DisplayExport made;
    made.layout = layout, made.width = width, made.height = height, made.swapBytes = swapBytes;
    const std::size_t wanted = layoutByteCount(layout, width, height);
    // LVGL's I1 data is led by its two-colour palette; its other indexed
    // formats always by theirs, blue, green, red and alpha an entry.
    const std::size_t indexed = indexBits(layout) ? std::size_t{4} << indexBits(layout) : 0;
    // Four bytes an entry: 4 index bits mean 16 entries, so 4 << 4 = 64 bytes. For mono-msb only a
    // surplus of exactly 8 bytes counts as a palette, and it is skipped without using its colours.
    const std::size_t palette = layout == DisplayLayout::MonoMsb && bytes.size() == wanted + 8 ? 8 : indexed;
    // Must come before the loop and the subspan below, which would otherwise reach past the end of
    // a short array.
    if (indexed && bytes.size() < indexed)
        throw Error("The array holds " + std::to_string(bytes.size()) + " bytes; " + layoutInfo(layout).name +
                    " starts with a palette of " + std::to_string(indexed) + " bytes");
    // Packs each entry with alpha on top: bytes 10 20 30 FF (hex) become 0xFF302010.
    for (std::size_t k = 0; k < indexed; k += 4)
        made.palette.push_back(static_cast<std::uint32_t>(bytes[k + 3]) << 24 | static_cast<std::uint32_t>(bytes[k + 2]) << 16 |
                               static_cast<std::uint32_t>(bytes[k + 1]) << 8 | bytes[k]);
    const DrawnPicture drawn = drawnPicture(made, std::span(bytes).subspan(palette));
    if (!drawn.complete)
        throw Error("The array holds " + std::to_string(bytes.size()) + " bytes; " + layoutInfo(layout).name + " of " +
                    std::to_string(width) + " x " + std::to_string(height) + " pixels takes " + std::to_string(wanted + indexed));
    Bitmap picture = Bitmap::unfilled(width, height, PixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            Colour c;
            // Gray levels go first, whatever the layout; the final else is left for layouts whose
            // pixels are just lit or dark.
            if (!drawn.gray.empty()) c = grayColour(drawn.gray[i]);
            else if (layout == DisplayLayout::Rgb565) c = widened565(drawn.colours[i]);
            else if (layout == DisplayLayout::A8) c = grayColour(static_cast<int>(drawn.pixels[i]));
            else if (layout == DisplayLayout::Argb8888 || indexed) {
                // Indexed layouts share this path: their pixels are unpacked as alpha, red, green
                // and blue from the top byte down, like Argb8888.
                const std::uint32_t v = drawn.pixels[i];
                c = colourOver(rgb(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)),
                               kWhite, v >> 24);
            } else if (layout == DisplayLayout::Rgb565A8) {
                // The low 16 bits hold the 565 colour and the bits above them the alpha.
                c = colourOver(widened565(static_cast<std::uint16_t>(drawn.pixels[i])), kWhite, drawn.pixels[i] >> 16);
            } else {
                c = drawn.lit.lit[i] ? rgb(255, 255, 255) : rgb(0, 0, 0);
            }
            picture.setPixel(x, y, c);
        }
    return picture;
}

Bitmap pictureOfBinaryDigits(int width, int height, const std::string& digits) {
    requirePictureSize("The picture", width, height);
    // Widened before multiplying, so the product is not computed in int. An exact match also keeps
    // every index below inside the string.
    if (digits.size() != static_cast<std::size_t>(width) * height)
        throw Error("The table holds " + std::to_string(digits.size()) + " binary digits; " + std::to_string(width) +
                    " x " + std::to_string(height) + " pixels take " + std::to_string(std::size_t(width) * height));
    Bitmap picture = Bitmap::unfilled(width, height, PixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, digits[static_cast<std::size_t>(y) * width + x] == '1' ? rgb(255, 255, 255) : rgb(0, 0, 0));
    return picture;
}

} // namespace quorvel
