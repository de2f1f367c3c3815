/*
 * Checks mailtoUrl from two sides: the exact encoded text of the link, and what Qt's parser reads
 * back out of it. The first test passes only an address and expects no query at all; the second
 * adds a subject and copies and expects exactly those as query items.
 */
#include "foundation/mailurl.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace orvel;

// The link every "E-Mail to" button opens: whatever a stored address holds, it is the one
// recipient, and only the subject and copies asked for become parts of the message.
TEST(MailUrl, TheAddressIsEncodedIntoOneRecipient) {
    const struct {
        const char* address;
        const char* url;
    } cases[] = {
        {"ap@mail.example", "mailto:ap@mail.example"},
        {" ap@mail.example ", "mailto:ap@mail.example"},
        {"a&b@x.example?cc=boss@x.example", "mailto:a%26b@x.example%3Fcc%3Dboss@x.example"},
        {"a b@x.example", "mailto:a%20b@x.example"},
        {"x@y.com?bcc=z@w.org&subject=x", "mailto:x@y.com%3Fbcc%3Dz@w.org%26subject%3Dx"},
        {"x@y.com\r\nBcc: z@w.org", "mailto:x@y.com%0D%0ABcc%3A%20z@w.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const QUrl url = mailtoUrl(QString::fromLatin1(c.address));
        EXPECT_TRUE(url.isValid());
        EXPECT_EQ(url.toString(QUrl::FullyEncoded), QLatin1String(c.url));
        EXPECT_TRUE(url.query().isEmpty());
        // Decoding must give back the stored text less its outer blanks, so encoding loses
        // nothing: %26 in the path is read as & again.
        EXPECT_EQ(url.path(QUrl::FullyDecoded), QString::fromLatin1(c.address).trimmed());
    }
}

TEST(MailUrl, SubjectAndCopiesAreTheirOwnEncodedParts) {
    const QUrl url =
        mailtoUrl(QStringLiteral("a@x.example"), QStringLiteral("Invoice 12 & co?"),
                  {QStringLiteral("b@x.example?bcc=c@x.example"), QStringLiteral(" ")});
    ASSERT_TRUE(url.isValid());
    const QUrlQuery query(url);
    // The subject and one cc: the copy holding a single blank adds no item, and the & inside the
    // subject does not split it in two.
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Invoice 12 & co?"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded),
              QStringLiteral("b@x.example?bcc=c@x.example"));
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("bcc")));
    EXPECT_EQ(url.path(), QStringLiteral("a@x.example"));
}
