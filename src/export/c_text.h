// Text from outside (file names, paths, typed names) made safe for the C
// sources, headers and XBM pictures the exports write: identifiers that
// compile and clash with nothing the standard headers declare, and comment
// text that cannot end its comment.
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// `text` as it may stand inside a // or /* */ comment and read the same:
// printable ASCII and valid UTF-8 letters stay; control characters, DEL,
// C1 controls, line and paragraph separators and the bidirectional controls
// become \n, \r, \t, \xHH or \uHHHH; bytes that are not UTF-8 become \xHH;
// a backslash becomes \\; "*/", "/*" and "??" are broken by a backslash.
// The result is on one line and never ends in a backslash.
std::string commentText(std::string_view text);

// `text` made a C and C++ identifier that compiles alone after
// #include <stdint.h> with every warning on, and whose NAME_WIDTH and
// NAME_HEIGHT (in capitals) are no standard macro: ASCII letters and digits
// stay, accented Latin, Greek and Cyrillic letters become ASCII ("été" gives
// "ete"), other letters "uHHHH", everything else '_', with no '_' doubled,
// leading or trailing. A leading digit, or a name the languages or their
// standard headers take (keywords, alternative tokens, main, NULL, uint8_t,
// index, time, size, ...), gets "image_" before it; nothing at all gives
// "image".
std::string cIdentifier(std::string_view text);

// The identifier of a file's name without its folder and last extension.
std::string identifierOfPath(std::string_view path);

// NAME in capitals: the prefix of the size macros.
std::string macroPrefix(std::string_view identifier);

// What a header of `identifier` defines: "array logo, LOGO_WIDTH, LOGO_HEIGHT".
std::string definedNamesText(std::string_view identifier);

} // namespace quorvel
