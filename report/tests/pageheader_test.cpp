/*
 * Renders an otherwise empty report with each page header style under several language and date
 * format sessions, and checks the text printed by the header's controls. The sessions work through
 * shared settings, MainLink.language and the short date format, which are set before the header is
 * built and restored at the end. A fixed engine clock makes the expected date and time constant.
 */
#include "fixtures.h"

#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "report/pageheader.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::report;
using namespace orvel::report::test;

// Every page header style prints its Date/Time/Page words in the session's language and the
// date in the installation's short format; English keeps the words the reports always had.
TEST(PageHeaders, WordsInTheSessionsLanguageAndTheDateInTheInstallationsFormat) {
    const int language = MainLink.language;
    const QString format = shortDateFormat();
    // Styles differ in the names of their word and title controls, so the names are data here,
    // while QRSysData1 to 3 are looked up alike for all three.
    const struct {
        PageHeaderStyle style;
        const char *date, *time, *page, *title;
    } styles[] = {
        {PageHeaderStyle::Ledger, "QRLabelDate", "QRLabelTime", "QRLabelPage", "QRTitle"},
        {PageHeaderStyle::MasterList, "QRLabel1", "QRLabel2", "QRLabel4", "QRLabel3"},
        {PageHeaderStyle::CompanyList, "QRLabelDate", "QRLabelTime", "QRLabelPage", "QRLabelTitle"},
    };
    const struct {
        int language;
        const char* dateFormat;
        const char *dateWord, *timeWord, *pageWord, *date;
    } sessions[] = {
        {1, "yyyy/mm/dd", "Date :", "Time :", "Page :", "2026/12/15"},
        {2, "yyyy/mm/dd", "Date :", "Heure :", "Page :", "2026/12/15"},
        {2, "dd/mm/yyyy", "Date :", "Heure :", "Page :", "15/12/2026"},
    };
    for (const auto& session : sessions) {
        MainLink.language = session.language;
        setShortDateFormat(QString::fromLatin1(session.dateFormat));
        for (const auto& s : styles) {
            SCOPED_TRACE(testing::Message() << session.language << " " << session.dateFormat
                                            << " style " << int(s.style));
            Report r(QStringLiteral("Tlist_qrfrm"));
            // No data is attached, so the report has to print when empty to give the one page
            // checked below.
            r.printIfEmpty = true;
            addPageHeader(r, s.style, QStringLiteral("List of Clients"), 80);
            ReportEngine engine;
            // Day 15 cannot be taken for a month, so a swapped day and month would show in the
            // expected text.
            engine.setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 5)); });
            const RenderedDocument doc = engine.generate(r);
            // An assertion rather than an expectation, because the next line indexes the first
            // page.
            ASSERT_EQ(doc.pageCount(), 1);
            const RenderedPage& page = doc.pages[0];
            EXPECT_EQ(textsOf(page, s.date), QStringList{session.dateWord});
            EXPECT_EQ(textsOf(page, s.time), QStringList{session.timeWord});
            EXPECT_EQ(textsOf(page, s.page), QStringList{session.pageWord});
            EXPECT_EQ(textsOf(page, "QRSysData1"), QStringList{session.date});
            EXPECT_EQ(textsOf(page, "QRSysData2"), QStringList{"14:05"});
            EXPECT_EQ(textsOf(page, "QRSysData3"), QStringList{"1"});
            EXPECT_EQ(textsOf(page, s.title), QStringList{"List of Clients"});
        }
    }
    MainLink.language = language;
    setShortDateFormat(format);
}
