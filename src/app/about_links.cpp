/*
 * Supplies the About window's default settings and builds a mail link from them, escaping the
 * subject byte by byte but not the address.
 */
#include "app/about_links.h"

#include <cstdio>

namespace quorvel {

AboutLinks defaultAboutLinks() {
    // Addresses under a reserved name; a packager sets the real ones here.
    return {"author@quorvel.example", "Quorvel", "quorvel.example", "Copyright (c) 2006-2026 Quorvel authors"};
}

std::string mailtoLink(const AboutLinks& links) {
    std::string subject;
    for (unsigned char ch : links.mailSubject) {
        // Every byte outside this set is escaped, so a space becomes %20 and a two-byte UTF-8
        // letter becomes two escapes.
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (plain) {
            subject += static_cast<char>(ch);
        } else {
            // Holds the percent sign, two digits and the terminating null; an unsigned byte never
            // needs a third digit.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", ch);
            subject += hex;
        }
    }
    return "mailto:" + links.mailAddress + "?subject=" + subject;
}

} // namespace quorvel
