/*
 * Finishes an error message for display; the unsigned comparison makes UTF-8 bytes count as after
 * the full stop, while a closing parenthesis sorts before it.
 */
#include "app/error.h"

namespace quorvel {

std::string errorDisplayText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

} // namespace quorvel
