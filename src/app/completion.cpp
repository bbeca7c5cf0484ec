/*
 * Computes how a completing drop-down reacts to a typed character or a backspace. Both functions
 * take the old text, selection and chosen item and return the new ones, keeping no state between
 * calls. Typing tries completion first and falls back to plain editing, which clears the chosen
 * item.
 */
#include "app/completion.h"

#include <algorithm>

namespace quorvel {

ComboKeyResult typeIntoCombo(const ComboText& before, char typed, const std::vector<std::string>& items) {
    // Clamping keeps substr and erase within the text; the length limit depends on the clamped
    // start.
    const auto start = static_cast<std::size_t>(std::clamp(before.selectionStart, 0, static_cast<int>(before.text.size())));
    const auto length = static_cast<std::size_t>(std::clamp(before.selectionLength, 0, static_cast<int>(before.text.size() - start)));
    // With items 8, 16 and 24, typing 1 into an empty field gives 16 with the 6 selected. Typing 6
    // then drops that selection, forms 16 again and reports no change.
    const std::string prefix = (length > 0 ? before.text.substr(0, start) : before.text) + typed;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].compare(0, prefix.size(), prefix) == 0) {
            ComboText after{items[i], static_cast<int>(prefix.size()), static_cast<int>(items[i].size() - prefix.size()),
                            static_cast<int>(i)};
            return {after, before.itemIndex != static_cast<int>(i)};
        }
    }
    ComboText after = before;
    // Unlike the prefix above, this edit honours a caret in mid-text and keeps what follows the
    // selection.
    after.text = before.text.substr(0, start) + typed + before.text.substr(start + length);
    after.selectionStart = static_cast<int>(start + 1);
    after.selectionLength = 0;
    after.itemIndex = -1;
    return {after, true};
}

ComboKeyResult backspaceInCombo(const ComboText& before) {
    ComboText after = before;
    const auto start = static_cast<std::size_t>(std::clamp(before.selectionStart, 0, static_cast<int>(before.text.size())));
    const auto length = static_cast<std::size_t>(std::clamp(before.selectionLength, 0, static_cast<int>(before.text.size() - start)));
    if (length > 0) {
        after.text.erase(start, length);
        after.selectionStart = static_cast<int>(start);
    } else if (start > 0) {
        after.text.erase(start - 1, 1);
        after.selectionStart = static_cast<int>(start - 1);
    }
    after.selectionLength = 0;
    // Cleared even when the caret is at the start and nothing is deleted.
    after.itemIndex = -1;
    return {after, true};
}

} // namespace quorvel
