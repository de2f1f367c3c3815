/*
 * Holds what the ledger's report screens have in common: printing, previewing and exporting a
 * report, building an account row and sending a key to its action. The three runs hand the
 * session's language to the report library and open their dialogs over the owner widget.
 * printReport gets a function that lays the document out, previewReport a document already laid
 * out, and exportReport the report itself.
 */
#include "ledger/reportruns.h"

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "foundation/linksection.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/preview.h"
#include "shell/modal.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace orvel::ledger {

bool printReport(QWidget* owner, bool askPrinter,
                 const std::function<report::RenderedDocument()>& layOut) {
    return report::printReport(owner, askPrinter, layOut, MainLink.language) ==
           report::PrintResult::Printed;
}

void previewReport(QWidget* owner, report::Report& r, const report::RenderedDocument& doc) {
    report::TReportPreview preview(owner, &r, doc, MainLink.language);
    execModal(preview);
}

bool exportReport(QWidget* owner, report::Report& r) {
    // The column titles repeated for a spreadsheet print exactly when the export being made
    // is to Excel; a print or preview afterwards leaves them out again.
    report::Band* titles = r.band(QStringLiteral("ExcelTitles"));
    // The destructor switches the band off again on every way out, a cancelled dialog or an
    // exception included. A report without the band leaves the pointer null and nothing is done.
    struct Titles {
        report::Band* band;
        ~Titles() {
            if (band) {
                band->beforePrint = {};
                band->enabled = false;
            }
        }
    } restore{titles};
    if (titles) {
        titles->enabled = true;
        // The product is asked for when the band prints, because the user chooses it in the
        // dialog, which opens after this line has run.
        titles->beforePrint = [](report::Band&, const report::EvalContext&) {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    }
    report::TStatusBox status(owner, MainLink.language);
    report::TExportDialog dialog(owner, &status, &r, MainLink.language);
    return dialog.Execute() == 1;
}

AccountBox addAccountBox(QWidget* parent, QGridLayout* grid, int row, const char* labelName,
                         const QString& caption, const char* editName, const char* buttonName) {
    AccountBox box;
    box.label = new QLabel(caption, parent);
    box.label->setObjectName(QString::fromLatin1(labelName));
    box.edit = new TVeltranaMaskEdit(parent);
    box.edit->setObjectName(QString::fromLatin1(editName));
    box.edit->setMaxLength(10);
    box.edit->setFixedWidth(110);
    box.button = new QToolButton(parent);
    box.button->setObjectName(QString::fromLatin1(buttonName));
    box.button->setIcon(searchIcon());
    box.button->setToolTip(QStringLiteral("List of accounts"));
    // Keeps the button out of the tab order and leaves the focus where it is when the button is
    // clicked.
    box.button->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(box.label, row, 0);
    grid->addWidget(box.edit, row, 1);
    grid->addWidget(box.button, row, 2, Qt::AlignLeft);
    return box;
}

bool runReportKey(const QKeyEvent* key, const ReportKeys& keys) {
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const std::function<void()>* action = nullptr;
    if (key->key() == Qt::Key_F1)
        action = &keys.help;
    else if (key->key() == Qt::Key_F2)
        action = &keys.list;
    else if (ctrl && key->key() == Qt::Key_E)
        action = &keys.exportReport;
    else if (ctrl && key->key() == Qt::Key_P)
        action = &keys.print;
    else if (ctrl && key->key() == Qt::Key_R)
        action = &keys.preview;
    // A known key whose action is empty also gives false, so the caller sees it as not handled.
    if (!action || !*action)
        return false;
    (*action)();
    return true;
}

} // namespace orvel::ledger
