#pragma once

#include "layouts/documentform.h"
#include "layouts/layoutstore.h"
#include "layouts/samplecheque.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// What a designer hands the test print of its document: the layout it has open (saved just
// before), where its picture list is, and the session's values a test print prints.
struct TestPrintSource {
    Connection* company = nullptr;
    LayoutTables tables;
    QString pictureListFile;
    LayoutPage page;
    ChequeOptions options;     // cheques
    SampleChequeTables sample; // cheques: the session's sample cheque tables
    FormValues companyRow;     // the company's row of comp (statements)
    QString dateFormat = QStringLiteral("yyyy/MM/dd");
    QDate today;
    int language = 1;
};

// The page of a test print: no margins, the layout's length and width, landscape when the
// layout is wider than 8.5 inches.
void setTestPrintPage(report::PageSetup& setup, const LayoutPage& page);
// The picture a test print shows: the picture list's file when it can be read; none when the
// list or the picture cannot be read (the test print then leaves it out).
QImage testPrintPicture(const QString& pictureListFile);
// Invoice and purchase-order test prints place a header or footer row only when its line and
// its pos are both above 0, a detail row only when its pos is.
bool placedInTestPrint(const LayoutElement& e);

// The invoice test print's texts: entry n of the field list prints the n-th of these 78 names
// and sample values; entries 25-28, 30-39, 43-45 and 50-56 print right-aligned.
QStringList invoiceTestPrintTexts();
bool invoiceTestPrintRightAligned(int entry);

// The test print of an invoice, order, quote or service layout: the layout laid out on the
// first document of fahdr (its lines fill the detail section; one page when there is none),
// each catalogue entry showing its name or sample text, any other text as written.
class Tut11_qrfrm1 {
public:
    explicit Tut11_qrfrm1(const TestPrintSource& source);
    report::Report& report() { return m_form->report(); }
    const Layout& layout() const { return m_layout; }

private:
    Layout m_layout;
    std::unique_ptr<DocumentForm> m_form;
};

// The test print of a statement layout: every client of the company, its header section once
// followed by one line per open item, with the company's address, today's date, the page
// counter of the client's statement and zeros for the aging totals.
class Tut09_qrfrm1 {
public:
    explicit Tut09_qrfrm1(const TestPrintSource& source);
    ~Tut09_qrfrm1();
    report::Report& report() { return *m_report; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<report::ListRowSource> m_rows;
    std::unique_ptr<report::Report> m_report;
};

// The height of a stub line of the cheque test print: 23 pixels, and the cheque's last line
// takes what is left of the stub's section (its height, less the lines used and 18 pixels),
// never less than a line.
int chequeStubLineHeight(int sectionPixels, int usedPixels, bool lastLine);
// Every data field of the cheque test print is 73 pixels wide.
inline constexpr double ChequeTestFieldWidth = 73;

// The test print of a cheque layout on the sample cheque of the session's cheque tables: the
// section that is the cheque printed once per cheque, each stub printing one line per detail
// row of the cheque (the details line carrying the supplier, cheque number, date and amount).
class Tut10_qrfrm1 {
public:
    explicit Tut10_qrfrm1(const TestPrintSource& source);
    ~Tut10_qrfrm1();
    report::Report& report() { return *m_report; }

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<report::ListRowSource> m_cheques;
    std::vector<std::unique_ptr<report::RowSource>> m_lines;
    std::unique_ptr<report::Report> m_report;
};

} // namespace orvel::layouts
