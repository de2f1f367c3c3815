#pragma once

#include "report/document.h"
#include "report/reportmodel.h"

#include <QList>
#include <functional>

class QWidget;

namespace orvel {

// The print, preview and export steps of a list screen (a master file's list): the screen
// says how its buttons are disabled meanwhile, how the chosen report is loaded with its rows
// (`load`) and which report that is (`report`).
struct ListReportSteps {
    QWidget* owner = nullptr;
    std::function<void(bool busy)> setBusy;
    std::function<void()> load;
    std::function<report::Report&()> report;
};

// Steps whose busy state disables `buttons` while a run lasts.
ListReportSteps listReportSteps(QWidget* owner, const QList<QWidget*>& buttons,
                                std::function<void()> load,
                                std::function<report::Report&()> report);

// The export product is cleared; the report is printed on the session's printer, or through
// the print dialog (any printer or a PDF file) with `printDialog` or when there is no printer
// (a cancel prints nothing).
void printListReport(const ListReportSteps& steps, bool printDialog, int language);
void previewListReport(const ListReportSteps& steps, int language);
// The export dialog on the report; true when it ended with OK (the screen then closes).
bool exportListReport(const ListReportSteps& steps, int language);

} // namespace orvel
