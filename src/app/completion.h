// The completing drop-down list's rule for a typed character.
#pragma once

#include <string>
#include <vector>

namespace quorvel {

struct ComboText {
    std::string text;
    int selectionStart = 0;  // in characters
    int selectionLength = 0;
    int itemIndex = -1;      // the chosen item, -1 for none
    friend bool operator==(const ComboText&, const ComboText&) = default;
};

struct ComboKeyResult {
    ComboText after;
    bool changeReported = false;
};

// A printable character typed into the field. When the text before the
// selection (the whole text without one) followed by `typed` begins an item,
// the first such item replaces the text with its completed part selected, and
// a change is reported unless that item was already chosen. Otherwise the
// character replaces the selection as typed and a change is reported.
ComboKeyResult typeIntoCombo(const ComboText& before, char typed, const std::vector<std::string>& items);

// Backspace: deletes the selection, or the character before the caret; always
// reports a change.
ComboKeyResult backspaceInCombo(const ComboText& before);

} // namespace quorvel
