// The About window's settings: the author's addresses and the rights notice.
#pragma once

#include <string>

namespace quorvel {

struct AboutLinks {
    std::string mailAddress;
    std::string mailSubject;
    std::string webAddress;
    std::string copyright;
};

// The values the program ships with.
AboutLinks defaultAboutLinks();

// "mailto:" + address + "?subject=" + subject, the subject percent-encoded.
std::string mailtoLink(const AboutLinks& links);

} // namespace quorvel
