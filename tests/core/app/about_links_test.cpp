/*
 * Checks that mailtoLink joins the address and subject into one link, with the space written as
 * %20.
 */
#include "app/about_links.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(AboutLinks, MailLinkCarriesTheSubjectEncoded) {
    AboutLinks links = defaultAboutLinks();
    links.mailAddress = "a@b.example";
    links.mailSubject = "Quorvel 0.01";
    EXPECT_EQ(mailtoLink(links), "mailto:a@b.example?subject=Quorvel%200.01");
}

} // namespace
} // namespace quorvel
