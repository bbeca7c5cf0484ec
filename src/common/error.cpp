/*
 * Fetches errno's text, to be asked for before another call changes errno, and punctuates
 * messages: "full" gains a dot, "full!" none.
 */
#include "common/error.h"

#include <cerrno>
#include <cstring>

namespace quorvel {

std::string systemReason() { return std::strerror(errno); }


std::string errorDisplayText(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        return message + ".";
    return message;
}

} // namespace quorvel
