/*
 * Shows and edits the tax flags of the current document line in twelve check boxes, built once and
 * hidden until needed. Showing the dialog runs FormShow first, which uncovers the boxes of the tax
 * system in force and reads Fadet_tax1_code to Fadet_tax12_code into them. btnOkClick takes the
 * boxes back to the same fields, through m_setFlag or directly through m_lines, a reference that
 * has to outlive the dialog.
 */
#include "invoicing/settaxable_frm.h"

#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/dataset.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel::invoicing {

TfrmSetTaxable::TfrmSetTaxable(Dataset& lines, const TaxSetup& taxes, const QString& caption1,
                               const QString& caption2, FlagSetter setFlag,
                               const QString& screenCode, QWidget* parent)
    : TfrmSubVeltMain(parent), m_lines(lines), m_taxes(taxes), m_caption1(caption1),
      m_caption2(caption2), m_setFlag(std::move(setFlag)) {
    setObjectName(QStringLiteral("TfrmSetTaxable"));
    setWindowTitle(QStringLiteral("Set taxable code"));
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int n = 1; n <= 12; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        chkTaxable[i] = new QCheckBox(this);
        chkTaxable[i]->setObjectName(QStringLiteral("chkTaxable%1").arg(n));
        chkTaxable[i]->hide();
        // Six boxes fill a column: tax 6 lands in row 5 of column 0, tax 7 in row 0 of column 1.
        grid->addWidget(chkTaxable[i], (n - 1) % 6, (n - 1) / 6);
    }
    page->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = withObjectName(new QPushButton(QStringLiteral("OK"), this), "btnOk");
    btnCancel = withObjectName(new QPushButton(QStringLiteral("Cancel"), this), "btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    page->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, guardedHandler(this, &TfrmSetTaxable::btnOkClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    TranslateForm(this, screenCode + MainLink.LangStr);
    resize(380, 100);
}

void TfrmSetTaxable::showEvent(QShowEvent* e) {
    FormShow();
    TfrmSubVeltMain::showEvent(e);
}

void TfrmSetTaxable::FormShow() {
    if (m_taxes.vat) {
        for (int n = 1; n <= m_taxes.vatCount && n <= 12; ++n) {
            chkTaxable[static_cast<size_t>(n - 1)]->setText(
                m_taxes.vatNames[static_cast<size_t>(n - 1)]);
            chkTaxable[static_cast<size_t>(n - 1)]->show();
        }
    } else {
        chkTaxable[0]->setText(m_caption1);
        chkTaxable[1]->setText(m_caption2);
        chkTaxable[0]->show();
        chkTaxable[1]->show();
    }
    const bool onLine = m_lines.active() && !m_lines.isEmpty();
    // Hidden boxes get their flags too, because OK writes twelve flags and would otherwise clear
    // those without a visible box.
    for (int n = 1; n <= 12; ++n)
        chkTaxable[static_cast<size_t>(n - 1)]->setChecked(
            onLine && m_lines.field(QStringLiteral("Fadet_tax%1_code").arg(n)).asBool());
}

void TfrmSetTaxable::btnOkClick() {
    // Without a line the dialog stays open: accept() is not reached.
    if (!m_lines.active() || m_lines.isEmpty()) {
        showInformation(msg("fa02.noLineForTaxes"), this);
        return;
    }
    if (m_setFlag) {
        for (int n = 1; n <= 12; ++n) {
            const bool on = chkTaxable[static_cast<size_t>(n - 1)]->isChecked();
            // Equal flags are skipped, since each call of the setter recomputes the line.
            if (m_lines.field(QStringLiteral("Fadet_tax%1_code").arg(n)).asBool() != on)
                m_setFlag(n, on);
        }
    } else {
        // A line already being edited or inserted keeps its state and its pending values; post()
        // below ends either state.
        if (m_lines.state() == Dataset::State::Browse)
            m_lines.edit();
        for (int n = 1; n <= 12; ++n)
            m_lines.field(QStringLiteral("Fadet_tax%1_code").arg(n))
                .setAsBool(chkTaxable[static_cast<size_t>(n - 1)]->isChecked());
        m_lines.post();
    }
    accept();
}

} // namespace orvel::invoicing
