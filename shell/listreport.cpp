/*
 * Prints, previews or exports a list screen's report through the callbacks in ListReportSteps. A
 * run disables the buttons, calls load and only then uses the report, since load fills it. The
 * export product is cleared before a print or preview and after an export, so that it does not
 * outlast the export it belongs to.
 */
#include "shell/listreport.h"

#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/preview.h"
#include "shell/modal.h"

#include <QScopeGuard>
#include <QWidget>
#include <utility>

namespace orvel {

namespace {

report::RenderedDocument renderList(const ListReportSteps& steps) {
    steps.load();
    return report::ReportEngine().generate(steps.report());
}

} // namespace

ListReportSteps listReportSteps(QWidget* owner, const QList<QWidget*>& buttons,
                                std::function<void()> load,
                                std::function<report::Report&()> report) {
    ListReportSteps s;
    s.owner = owner;
    // The list is copied but the buttons are not: they must outlive the returned steps.
    s.setBusy = [buttons](bool busy) {
        for (QWidget* b : buttons)
            b->setEnabled(!busy);
    };
    s.load = std::move(load);
    s.report = std::move(report);
    return s;
}

void printListReport(const ListReportSteps& steps, bool printDialog, int language) {
    report::setExportProduct(QString());
    steps.setBusy(true);
    // The guard enables the buttons again on any way out, including an exception from load or from
    // the report engine.
    const auto restore = qScopeGuard([&] { steps.setBusy(false); });
    report::printReport(
        steps.owner, printDialog, [&] { return renderList(steps); }, language);
}

void previewListReport(const ListReportSteps& steps, int language) {
    report::setExportProduct(QString());
    steps.setBusy(true);
    const auto restore = qScopeGuard([&] { steps.setBusy(false); });
    report::RenderedDocument doc = renderList(steps);
    // The report is asked for a second time here, so the callback must still return the one that
    // doc was laid out from.
    report::TReportPreview preview(steps.owner, &steps.report(), std::move(doc), language);
    execModal(preview);
}

bool exportListReport(const ListReportSteps& steps, int language) {
    steps.setBusy(true);
    const auto restore = qScopeGuard([&] { steps.setBusy(false); });
    steps.load();
    report::TStatusBox status(steps.owner, language);
    report::TExportDialog dialog(steps.owner, &status, &steps.report(), language);
    const int result = dialog.Execute();
    report::setExportProduct(QString());
    return result == 1;
}

} // namespace orvel
