// The one error type of the core: what() is the text the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// Messages shared by the loaders.
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

} // namespace quorvel

namespace quorvel {

// The text the error display shows: the message, with "." added when it is
// not empty and its last character sorts after ".".
std::string errorDisplayText(const std::string& message);

} // namespace quorvel
