#pragma once

#include "forms/widgets.h"
#include "report/document.h"

#include <QList>
#include <QPointer>
#include <functional>

class QGridLayout;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::report {
class Report;
}

namespace orvel::ledger {

// The runs and keys every report screen of the ledger shares.

// Print: on the session's printer, or through the print dialog (any printer or a PDF file)
// when `askPrinter` or when there is no printer (a cancelled dialog prints nothing and lays
// nothing out). False when the dialog was cancelled or nothing could be printed.
bool printReport(QWidget* owner, bool askPrinter,
                 const std::function<report::RenderedDocument()>& layOut);
void previewReport(QWidget* owner, report::Report& r, const report::RenderedDocument& doc);
// Export: the status box and the export dialog on the report; true when the dialog exported
// (the screen then closes). The report's band "ExcelTitles" prints only in an Excel export.
bool exportReport(QWidget* owner, report::Report& r);

// An account bound on a row of a grid: its label, its box (ten digits) and the button that
// opens the account list, named as given.
struct AccountBox {
    QLabel* label;
    TVeltranaMaskEdit* edit;
    QToolButton* button;
};
AccountBox addAccountBox(QWidget* parent, QGridLayout* grid, int row, const char* labelName,
                         const QString& caption, const char* editName, const char* buttonName);

// F1 help, F2 the account list, Ctrl+P, Ctrl+R and Ctrl+E; true when the key was one of
// them (an action may be empty).
struct ReportKeys {
    std::function<void()> help, list, print, preview, exportReport;
};
bool runReportKey(const QKeyEvent* key, const ReportKeys& keys);

} // namespace orvel::ledger
