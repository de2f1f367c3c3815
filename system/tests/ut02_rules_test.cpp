/*
 * Checks the rules behind the company parameters screen without opening a window. The period tests
 * build lists of month ranges, disturb one of them and look at the refusal number or the rebuilt
 * dates. The mail tests follow a server text into the SMTP settings and then into the sender
 * installed for the whole program, which they reset when done.
 */
#include "foundation/defaultinfo.h"
#include "system/ut02_dm.h"
#include "system/ut02_frm.h"
#include "system/ut02_periods.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Builds consecutive calendar months numbered from 1. A count of 13 runs on into January of the
// next year.
std::vector<PeriodRange> months(int year, int count = 12) {
    std::vector<PeriodRange> r;
    for (int m = 0; m < count; ++m) {
        const QDate from = QDate(year, 1, 1).addMonths(m);
        // The last day is the first of the next month less one day, which gets month lengths and
        // leap years right: for February 2024, 1 March less one day is 29 February.
        r.push_back({m + 1, from, from.addMonths(1).addDays(-1)});
    }
    return r;
}

} // namespace

// Case does not matter, even for accented letters, but the name must be complete and spelled with
// its accents: "Aout" and "Jan" give 0, the answer for no month.
TEST(CompanyPeriods, MonthNamesOfEitherLanguage) {
    const struct {
        const char* name;
        int month;
    } cases[] = {{"January", 1}, {"janvier", 1},   {"août", 8},      {"AOÛT", 8},
                 {"August", 8},  {"Décembre", 12}, {"december", 12}, {"Aout", 0},
                 {"Jan", 0},     {"", 0},          {"Month 13", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(monthNumberOfName(QString::fromUtf8(c.name)), c.month) << c.name;
}

TEST(CompanyPeriods, RangesAreRefusedForOverlapOrAShortYear) {
    EXPECT_EQ(periodRangesRefusal(months(2026)), std::nullopt);
    EXPECT_EQ(coveredDays(months(2024)), 366);

    auto missingDay = months(2026);
    // June ends on the 29th, so 365 days become 364 and the answer is 13, the number for a year
    // too short.
    missingDay[5].to = missingDay[5].to.addDays(-1); // 364 days
    EXPECT_EQ(coveredDays(missingDay), 364);
    EXPECT_EQ(periodRangesRefusal(missingDay), 13);

    auto sharedDay = months(2026);
    // Period 4 now starts on 31 March, the last day of period 3. An overlap has its own number,
    // 12.
    sharedDay[3].from = sharedDay[3].from.addDays(-1); // 31 March twice
    EXPECT_EQ(periodRangesRefusal(sharedDay), 12);

    // A gap is allowed while a whole year of days is covered; a backwards range holds none.
    auto gapped = months(2026, 13);
    // Thirteen months hold 365 + 31 = 396 days; the three-day gap leaves 393, still a whole year.
    gapped[1].from = gapped[1].from.addDays(3);
    EXPECT_EQ(periodRangesRefusal(gapped), std::nullopt);
    auto backwards = months(2026);
    // January now runs from the 31st back to the 1st and counts for nothing, which leaves 334
    // days.
    std::swap(backwards[0].from, backwards[0].to);
    EXPECT_EQ(periodRangesRefusal(backwards), 13);
}

// Only the first period starts on the given day, and it ends with that month: 15 to 30 April. The
// later ones are full calendar months, so the thirteenth is April 2027. The number of periods and
// their numbering stay as they were.
TEST(CompanyPeriods, ConsecutiveMonthsFromANewStart) {
    const auto rebuilt = consecutiveMonthRanges(months(2026, 13), QDate(2026, 4, 15));
    ASSERT_EQ(rebuilt.size(), 13u);
    EXPECT_EQ(rebuilt[0].from, QDate(2026, 4, 15));
    EXPECT_EQ(rebuilt[0].to, QDate(2026, 4, 30));
    EXPECT_EQ(rebuilt[1].from, QDate(2026, 5, 1));
    EXPECT_EQ(rebuilt[1].to, QDate(2026, 5, 31));
    EXPECT_EQ(rebuilt[10].from, QDate(2027, 2, 1));
    EXPECT_EQ(rebuilt[10].to, QDate(2027, 2, 28));
    EXPECT_EQ(rebuilt[12].from, QDate(2027, 4, 1));
    EXPECT_EQ(rebuilt[12].to, QDate(2027, 4, 30));
    for (std::size_t i = 0; i < rebuilt.size(); ++i)
        EXPECT_EQ(rebuilt[i].period, static_cast<int>(i) + 1);
}

// Port 465 selects TLS from the start; the other ports here use STARTTLS, with 587 when none is
// given. A suffix that is no valid port, such as "abc" or 70000 (above 65535), is left as part of
// the host. The sender address is the reply address if there is one, otherwise the user, whose
// surrounding blanks are removed.
TEST(CompanyMailSettings, ServerTextGivesHostPortAndSecurity) {
    using Security = report::SmtpSettings::Security;
    const struct {
        const char* server;
        const char* reply;
        const char* host;
        int port;
        Security security;
        const char* sender;
    } cases[] = {
        {"smtp.example.com", "", "smtp.example.com", 587, Security::StartTls, "me@example.com"},
        {" smtp.example.com:465 ", "", "smtp.example.com", 465, Security::Tls, "me@example.com"},
        {"smtp.example.com:25", "office@example.com", "smtp.example.com", 25, Security::StartTls,
         "office@example.com"},
        {"smtp.example.com:abc", "", "smtp.example.com:abc", 587, Security::StartTls,
         "me@example.com"},
        {"smtp.example.com:70000", "", "smtp.example.com:70000", 587, Security::StartTls,
         "me@example.com"},
    };
    for (const auto& c : cases) {
        const auto sender = smtpSenderFor(c.server, " me@example.com ", c.reply, "pw");
        const report::SmtpSettings& s = sender->settings();
        EXPECT_EQ(s.host, QString(c.host)) << c.server;
        EXPECT_EQ(s.port, c.port) << c.server;
        EXPECT_EQ(s.security, c.security) << c.server;
        EXPECT_EQ(s.user, QString("me@example.com")) << c.server;
        EXPECT_EQ(s.senderAddress, QString(c.sender)) << c.server;
    }
}

TEST(CompanyMailSettings, TheProgramsSenderTakesTheSavedSettings) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("Defaultinfo.txt");
    DefaultInfo(settings).writeSetting("emailhost", "mail.example.com:465");
    DefaultInfo(settings).writeSetting("emailuser", "books@example.com");
    const report::SmtpPasswordStore passwords(dir.filePath("private"));
    // Saved under the same text, port included, that the settings file holds as "emailhost"; the
    // password is found by that text.
    passwords.save("pw", "mail.example.com:465");
    report::MailSender::install(nullptr); // the unconfigured SMTP sender
    installSmtpSender(settings, passwords);
    auto* smtp = dynamic_cast<report::SmtpMailSender*>(&report::MailSender::instance());
    ASSERT_NE(smtp, nullptr);
    EXPECT_EQ(smtp->settings().host, QString("mail.example.com"));
    EXPECT_EQ(smtp->settings().senderAddress, QString("books@example.com"));
    EXPECT_TRUE(smtp->hasPassword());
    // Another server in the settings file gets no password.
    DefaultInfo(settings).writeSetting("emailhost", "mail.attacker.example:465");
    installSmtpSender(settings, passwords);
    // Fetched again, because the earlier pointer may belong to a sender that has been replaced.
    smtp = dynamic_cast<report::SmtpMailSender*>(&report::MailSender::instance());
    ASSERT_NE(smtp, nullptr);
    EXPECT_FALSE(smtp->hasPassword());
    // A sender of another kind is not replaced.
    report::MailSender::install(std::make_unique<report::RecordingMailSender>());
    installSmtpSender(settings, passwords);
    EXPECT_NE(dynamic_cast<report::RecordingMailSender*>(&report::MailSender::instance()), nullptr);
    // The sender is shared by the whole process, so the recording one must not stay for later
    // tests.
    report::MailSender::install(nullptr);
}
