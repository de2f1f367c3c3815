/*
 * Lists the taxes of a document header and their total as read-only labels. The constructor lays
 * out twelve label pairs, hidden, and a total row; showEvent runs FormShow before the base class
 * handler, so the amounts are current when the dialog appears. FormShow uncovers one pair per tax
 * in m_taxes and reads the amounts from m_header, a reference that has to stay valid as long as
 * the dialog.
 */
#include "invoicing/taxes_frm.h"

#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/dataset.h"
#include "foundation/linksection.h"
#include "foundation/money.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orvel::invoicing {

TfrmTaxes::TfrmTaxes(Dataset& header, const TaxSetup& taxes, const QString& screenCode,
                     QWidget* parent)
    : TfrmSubVeltMain(parent), m_header(header), m_taxes(taxes) {
    setObjectName(QStringLiteral("TfrmTaxes"));
    setWindowTitle(QStringLiteral("Taxes"));
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int n = 1; n <= 12; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        lblTax[i] = new QLabel(this);
        lblTax[i]->setObjectName(QStringLiteral("lblTax%1").arg(n));
        dbtTax[i] = new QLabel(this);
        dbtTax[i]->setObjectName(QStringLiteral("dbtTax%1").arg(n));
        dbtTax[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        dbtTax[i]->setMinimumWidth(110);
        lblTax[i]->hide();
        dbtTax[i]->hide();
        grid->addWidget(lblTax[i], n - 1, 0);
        grid->addWidget(dbtTax[i], n - 1, 1);
    }
    Label1 = withObjectName(new QLabel(QStringLiteral("Total"), this), "Label1");
    dbtTotal = withObjectName(new QLabel(this), "dbtTotal");
    dbtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    dbtTotal->setFont(bold);
    // Row 12 lies below the tax rows 0 to 11, so the total stays last however many taxes are
    // shown.
    grid->addWidget(Label1, 12, 0);
    grid->addWidget(dbtTotal, 12, 1);
    grid->setColumnStretch(0, 1);
    page->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = withObjectName(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    buttons->addWidget(OKBtn);
    page->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    TranslateForm(this, screenCode + MainLink.LangStr);
    resize(340, 120);
}

void TfrmTaxes::showEvent(QShowEvent* e) {
    FormShow();
    TfrmSubVeltMain::showEvent(e);
}

void TfrmTaxes::FormShow() {
    const bool hasRow = m_header.active() && !m_header.isEmpty();
    // Bounded by 12, the size of the label arrays; with a vatCount of 3, the pairs of taxes 4 to
    // 12 stay hidden.
    for (int n = 1; n <= m_taxes.vatCount && n <= 12; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        lblTax[i]->setText(m_taxes.vatNames[i]);
        // Without a header row the fields are not read and the amounts show as zero.
        const Currency amount =
            hasRow ? m_header.field(QStringLiteral("Fahdr_tax%1").arg(n)).asCurrency() : Currency();
        dbtTax[i]->setText(formatAmount(amount));
        lblTax[i]->show();
        dbtTax[i]->show();
    }
    // TaxTotal is read from the header, not added up from the labels above.
    const Currency total =
        hasRow ? m_header.field(QStringLiteral("TaxTotal")).asCurrency() : Currency();
    dbtTotal->setText(formatAmount(total));
}

} // namespace orvel::invoicing
