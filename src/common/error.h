// The one error type of the core: what() is the text the user sees.
#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

class Error : public std::runtime_error {
public:
    // `reason`: what the system said (errno's text), where the message's own
    // wording is fixed; quorvel-cli shows it after the message.
    explicit Error(const std::string& message, std::string reason = {})
        : std::runtime_error(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The text of the last system error (errno).
std::string systemReason();

// Messages shared by the loaders.
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";

} // namespace quorvel

namespace quorvel {

// The text the error display shows: the message, with "." added when it is
// not empty and its last character sorts after ".".
std::string errorDisplayText(const std::string& message);

} // namespace quorvel
