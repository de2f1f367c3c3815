#pragma once

#include "report/reportmodel.h"

#include <QString>

namespace orvel::report {

// The words a page header prints before the date, the time and the page number ("Date :",
// "Time :", "Page :" in English), in the session's language.
enum class HeaderWord { Date, Time, Page };
QString headerWord(HeaderWord word);
// The same word in the language given (1 English, 2 French, 3 US English), for a report
// printed in a language of its own.
QString headerWord(HeaderWord word, int language);

// The parts every page header is made of, for a layout that places them itself. Each is named
// as the report's language table knows it, which may translate the word again.
// The word alone ("Date :"), in the session's language, in the label `name`.
ReportControl& addHeaderWord(Band& h, HeaderWord word, const QString& name, const QRectF& at);
// The word, and beside it the date, the time or the page number (`valueName`), which the
// returned control prints.
ReportControl& addHeaderStamp(Band& h, HeaderWord word, const QString& wordName,
                              const QRectF& wordAt, const QString& valueName,
                              const QRectF& valueAt);
// The three stamps stacked at `at`, `step` apart, `height` high: the words `wordWidth` wide
// under the names of `words`, the values beside them `valueWidth` wide, "QRSysData1" to
// "QRSysData3".
struct StampWords {
    QString date = QStringLiteral("QRLabelDate");
    QString time = QStringLiteral("QRLabelTime");
    QString page = QStringLiteral("QRLabelPage");
};
void addHeaderStampColumn(Band& h, QPointF at, double wordWidth, double valueWidth,
                          double height, double step, const StampWords& words = {});

// The page headers of the printed reports, as each family of reports lays them out. Every
// style names its pieces as its reports' language tables know them; the company name
// ("CompanyName") and the user ("UserName") are filled in when the report is run.
enum class PageHeaderStyle {
    // The ledger reports: "Date :" and "Time :" at the left, "Page :" at the right, the
    // company (Arial 10 bold) and the title ("QRTitle", bold) centred, the user at the right
    // and a centred line for the range of the run ("RangeText").
    Ledger,
    // The master lists: "Date :" and "Time :" at the left, "Page :" at the right, the company
    // (Arial 12 bold), the title ("QRLabel3", Arial 11 bold) and the user centred, a line
    // under them.
    MasterList,
    // The company lists: the company (Arial 14 bold) and the title ("QRLabelTitle", bold) at
    // the left, "Date :", "Time :" and "Page :" at the right, the user under the title and a
    // line under them.
    CompanyList,
};

// Adds the page header band ("PageHeaderBand1") of `height` pixels to a report whose page is
// 720 pixels wide.
Band& addPageHeader(Report& r, PageHeaderStyle style, const QString& title, double height);

} // namespace orvel::report
