#include "export/c_text.h"

#include "files/extension.h"

#include <algorithm>
#include <iterator>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace quorvel {

namespace {

struct CodePoint {
    char32_t value;
    std::size_t length; // bytes taken
};

// The next character of `text` at `at`, or nothing where the bytes there are
// no well-formed UTF-8 (overlong forms, surrogates and values past U+10FFFF
// included).
std::optional<CodePoint> decodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80) return CodePoint{lead, 1};
    std::size_t length = 0;
    char32_t value = 0, least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, value = lead & 0x1F, least = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, value = lead & 0x0F, least = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, value = lead & 0x07, least = 0x10000;
    else return std::nullopt;
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return CodePoint{value, length};
}

bool shownEscaped(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

void appendEscape(std::string& text, const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    text += buffer;
}

} // namespace

std::string commentText(std::string_view text) {
    std::string safe;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<CodePoint> c = decodeUtf8(text, at);
        if (!c) {
            appendEscape(safe, "\\x%02X", static_cast<unsigned char>(text[at]));
            ++at;
            continue;
        }
        const char32_t v = c->value;
        if (v == '\n') safe += "\\n";
        else if (v == '\r') safe += "\\r";
        else if (v == '\t') safe += "\\t";
        else if (v == '\\') safe += "\\\\";
        else if (shownEscaped(v)) appendEscape(safe, v < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(v));
        else {
            // "*/" or "/*" would end or open a block comment, "??/" is a
            // backslash where trigraphs are read: a backslash between keeps
            // the characters apart.
            const char previous = safe.empty() ? '\0' : safe.back();
            if ((v == '/' && previous == '*') || (v == '*' && previous == '/') || (v == '?' && previous == '?'))
                safe += '\\';
            safe.append(text.substr(at, c->length));
        }
        at += c->length;
    }
    return safe;
}

namespace {

// The ASCII spelling of U+00C0 .. U+017F, U+0386 .. U+03CE and U+0400 ..
// U+045F, a space between entries: "-" is no letter, "." a letter that is
// left out (the Cyrillic hard and soft signs).
constexpr std::string_view kLatin1 =
    "A A A A A A AE C E E E E I I I I D N O O O O O - O U U U U Y Th ss "
    "a a a a a a ae c e e e e i i i i d n o o o o o - o u u u u y th y";
constexpr std::string_view kLatinExtendedA =
    "A a A a A a C c C c C c C c D d D d E e E e E e E e E e G g G g G g G g H h H h I i I i I i I i I i IJ ij "
    "J j K k k L l L l L l L l L l N n N n N n n N n O o O o O o OE oe R r R r R r S s S s S s S s T t T t T t "
    "U u U u U u U u U u U u W w Y y Y Z z Z z Z z s";
constexpr std::string_view kGreek =
    "A - E I I - O - Y O i "
    "A B G D E Z I Th I K L M N X O P R - S T Y F Ch Ps O I Y a e i i y "
    "a b g d e z i th i k l m n x o p r s s t y f ch ps o i y o y o";
constexpr std::string_view kCyrillic =
    "E Yo Dj Gj Ye Dz I Yi J Lj Nj Tsh Kj I U Dzh "
    "A B V G D E Zh Z I Y K L M N O P R S T U F Kh Ts Ch Sh Shch . Y . E Yu Ya "
    "a b v g d e zh z i y k l m n o p r s t u f kh ts ch sh shch . y . e yu ya "
    "e yo dj gj ye dz i yi j lj nj tsh kj i u dzh";

std::string_view entryOf(std::string_view table, std::size_t index) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < index; ++i) {
        start = table.find(' ', start);
        if (start == std::string_view::npos) return "-";
        ++start;
    }
    const std::size_t end = table.find(' ', start);
    return table.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// How a non-ASCII character reads in an identifier: letters spelled in ASCII,
// "" for a character left out, "-" for one that separates words.
std::string spelledInAscii(char32_t c) {
    std::string_view entry = "?";
    if (c >= 0xC0 && c <= 0xFF) entry = entryOf(kLatin1, c - 0xC0);
    else if (c >= 0x100 && c <= 0x17F) entry = entryOf(kLatinExtendedA, c - 0x100);
    else if (c >= 0x386 && c <= 0x3CE) entry = entryOf(kGreek, c - 0x386);
    else if (c >= 0x400 && c <= 0x45F) entry = entryOf(kCyrillic, c - 0x400);
    else if (c >= 0x300 && c <= 0x36F) entry = "."; // combining accents: the letter before keeps its spelling
    else if (c < 0xC0 || (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) ||
             (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFF00 && c <= 0xFF20) ||
             (c >= 0x1F000 && c <= 0x1FAFF))
        entry = "-"; // punctuation, symbols, emoji, private use
    if (entry == ".") return "";
    if (entry != "?") return std::string(entry);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "_u%04x_", static_cast<unsigned>(c));
    return buffer;
}

// Names a header must not take: the keywords of C23 and C++23 with the
// alternative tokens, the standard headers' types, macros and functions a
// picture's table meets on a board (the C library, POSIX's <strings.h> and
// <math.h>, Arduino's core), and the objects the drawing calls name.
constexpr std::string_view kTakenNames[] = {
    // C23 and C++23 keywords and alternative tokens
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch", "char",
    "char8_t", "char16_t", "char32_t", "class", "co_await", "co_return", "co_yield", "compl", "concept", "const",
    "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default", "delete", "do", "double",
    "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "final", "float", "for", "friend",
    "goto", "if", "import", "inline", "int", "long", "module", "mutable", "namespace", "new", "noexcept", "not",
    "not_eq", "nullptr", "operator", "or", "or_eq", "override", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert",
    "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef",
    "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using", "virtual", "void", "volatile",
    "wchar_t", "while", "xor", "xor_eq",
    // macros of the standard headers spelled as plain words
    "NULL", "EOF", "assert", "errno", "offsetof", "complex", "imaginary", "I", "noreturn", "stdin", "stdout",
    "stderr", "va_arg", "va_start", "va_end", "va_copy", "setjmp", "unreachable",
    // types
    "size_t", "ssize_t", "ptrdiff_t", "max_align_t", "nullptr_t", "wint_t", "int8_t", "int16_t", "int32_t",
    "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "int_least8_t", "int_least16_t", "int_least32_t",
    "int_least64_t", "uint_least8_t", "uint_least16_t", "uint_least32_t", "uint_least64_t", "int_fast8_t",
    "int_fast16_t", "int_fast32_t", "int_fast64_t", "uint_fast8_t", "uint_fast16_t", "uint_fast32_t",
    "uint_fast64_t", "intptr_t", "uintptr_t", "intmax_t", "uintmax_t", "FILE", "fpos_t", "time_t", "clock_t", "tm",
    "timespec", "div_t", "ldiv_t", "lldiv_t", "sig_atomic_t", "jmp_buf", "va_list", "mbstate_t", "off_t", "pid_t",
    "byte", "boolean", "word", "String",
    // functions of the C library and POSIX
    "main", "abort", "abs", "atexit", "atof", "atoi", "atol", "atoll", "bsearch", "calloc", "div", "exit", "free",
    "getenv", "labs", "ldiv", "llabs", "lldiv", "malloc", "qsort", "rand", "realloc", "srand", "strtod", "strtol",
    "strtoul", "random", "srandom", "system", "memchr", "memcmp", "memcpy", "memmove", "memset", "strcat", "strchr",
    "strcmp", "strcpy", "strlen", "strncat", "strncmp", "strncpy", "strrchr", "strstr", "strtok", "strdup", "index",
    "rindex", "bcopy", "bzero", "bcmp", "ffs", "printf", "fprintf", "sprintf", "snprintf", "scanf", "sscanf", "puts",
    "putchar", "getchar", "fputs", "fgets", "fopen", "fclose", "fread", "fwrite", "fseek", "ftell", "remove",
    "rename", "fflush", "perror", "getc", "putc", "gets", "isalnum", "isalpha", "isdigit", "islower", "isupper",
    "isspace", "isprint", "ispunct", "iscntrl", "isxdigit", "tolower", "toupper", "isascii", "toascii", "acos",
    "asin", "atan", "atan2", "cos", "sin", "tan", "cosh", "sinh", "tanh", "exp", "log", "log10", "log2", "pow",
    "sqrt", "ceil", "floor", "fabs", "fmod", "frexp", "ldexp", "modf", "round", "trunc", "hypot", "cbrt", "erf",
    "gamma", "lgamma", "tgamma", "j0", "j1", "jn", "y0", "y1", "yn", "fmin", "fmax", "fma", "nan", "signal", "raise",
    "longjmp", "time", "clock", "difftime", "mktime", "ctime", "gmtime", "localtime", "strftime", "read", "write",
    "open", "close", "sleep", "usleep", "link", "unlink", "pipe", "fork", "dup", "select", "poll", "access",
    // Arduino's core, and the objects the drawing calls name
    "min", "max", "constrain", "radians", "degrees", "sq", "map", "bit", "setup", "loop", "delay", "millis",
    "micros", "pinMode", "digitalWrite", "digitalRead", "analogRead", "analogWrite", "tone", "Serial", "F",
    "PROGMEM", "HIGH", "LOW", "INPUT", "OUTPUT", "INPUT_PULLUP", "PI", "HALF_PI", "TWO_PI", "DEG_TO_RAD",
    "RAD_TO_DEG", "EULER", "LSBFIRST", "MSBFIRST", "CHANGE", "FALLING", "RISING", "DEFAULT", "EXTERNAL", "WHITE",
    "BLACK", "INVERSE", "display", "tft", "u8g2"};

// Capitalised names whose _WIDTH (and for most _MAX, _MIN, _C) the standard
// headers, TFT_eSPI and the display sketches define.
constexpr std::string_view kTakenMacroPrefixes[] = {
    "INT8", "INT16", "INT32", "INT64", "UINT8", "UINT16", "UINT32", "UINT64", "INT_LEAST8", "INT_LEAST16",
    "INT_LEAST32", "INT_LEAST64", "UINT_LEAST8", "UINT_LEAST16", "UINT_LEAST32", "UINT_LEAST64", "INT_FAST8",
    "INT_FAST16", "INT_FAST32", "INT_FAST64", "UINT_FAST8", "UINT_FAST16", "UINT_FAST32", "UINT_FAST64", "INTPTR",
    "UINTPTR", "INTMAX", "UINTMAX", "PTRDIFF", "SIG_ATOMIC", "SIZE", "WCHAR", "WINT", "CHAR", "SCHAR", "UCHAR",
    "SHRT", "USHRT", "INT", "UINT", "LONG", "ULONG", "LLONG", "ULLONG", "BOOL", "BITINT", "FLT", "DBL", "LDBL",
    "TFT", "SCREEN", "OLED", "LCD"};

bool taken(const std::string& name) {
    if (std::find(std::begin(kTakenNames), std::end(kTakenNames), name) != std::end(kTakenNames)) return true;
    const std::string upper = macroPrefix(name);
    for (const std::string_view prefix : kTakenMacroPrefixes) {
        if (upper == prefix) return true;
        // The macro itself as a name: INT8_MAX, SIZE_WIDTH, UINT8_C ...
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 && name[prefix.size()] == '_')
            for (const std::string_view suffix : {"_WIDTH", "_MAX", "_MIN", "_C", "_EPSILON", "_DIG"})
                if (name.substr(prefix.size()) == suffix) return true;
    }
    return false;
}

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

} // namespace

std::string cIdentifier(std::string_view text) {
    std::string spelled;
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<CodePoint> c = decodeUtf8(text, at);
        if (!c) {
            spelled += '_';
            ++at;
            continue;
        }
        if (c->value < 0x80) spelled += isAsciiAlnum(static_cast<char>(c->value)) ? static_cast<char>(c->value) : '_';
        else if (const std::string ascii = spelledInAscii(c->value); ascii == "-") spelled += '_';
        else spelled += ascii;
        at += c->length;
    }
    // No '_' leading (reserved at file scope), doubled (reserved in C++) or
    // trailing (NAME__WIDTH would double it).
    std::string name;
    for (const char c : spelled)
        if (c != '_' || (!name.empty() && name.back() != '_')) name += c;
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty()) return "image";
    if ((name[0] >= '0' && name[0] <= '9') || taken(name)) name = "image_" + name;
    return name;
}

std::string identifierOfPath(std::string_view path) {
    std::string_view file = fileNameOf(path);
    const std::size_t dot = file.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0) file = file.substr(0, dot);
    return cIdentifier(file);
}

std::string macroPrefix(std::string_view identifier) {
    std::string upper(identifier);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string definedNamesText(std::string_view identifier) {
    const std::string prefix = macroPrefix(identifier);
    return "array " + std::string(identifier) + ", " + prefix + "_WIDTH, " + prefix + "_HEIGHT";
}

} // namespace quorvel
