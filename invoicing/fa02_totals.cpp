// The totals of the invoice entry: the Canadian panel (sub-total, freight, GST, PST, total) or
// the VAT panel (sub-total, freight, taxes, total and their details), the freight typed in
// either, and the currency symbol the amounts show: the client's while a document is entered,
// the home one otherwise.
#include "invoicing/fa02_frm.h"

#include "forms/exceptionlog.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "invoicing/documentscreen.h"
#include "invoicing/taxes_frm.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/reportchoices.h"
#include "shell/modal.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace orvel::invoicing {

void Tfa02_frm::buildTotals(QBoxLayout* page, QWidget* central) {
    Panel5 = withObjectName(new QFrame(central), "Panel5");
    const DocumentFreight canadian = documentFreight(central, "Freight_label", "Freight_field");
    Freight_label = canadian.caption;
    Freight_field = canadian.amount;
    addDocumentTotals(new QGridLayout(Panel5),
                      {Label8, Label9, Label10, Label11, SubTotal, Gst, Pst, Total}, canadian);
    const DocumentFreight vat = documentFreight(central, "VatFreight_label", "VatFreight_field");
    VatFreight_label = vat.caption;
    VatFreight_field = vat.amount;
    addDocumentVatTotals(
        central,
        {pnlVat, Label12, Label13, Label14, VatSubTotal, VatTaxes, VatTotal, btnVATDetails}, vat);
    pnlVat->hide();
    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(Panel5);
    totals->addWidget(pnlVat);
    page->addLayout(totals);

    for (QLineEdit* field : {Freight_field, VatFreight_field})
        connect(field, &QLineEdit::editingFinished, this,
                [this, field] { runGuarded([this, field] { freightExit(field); }); });
    connect(btnVATDetails, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_frm::btnVATDetailsClick));
}

// At activation: the company's currency rates and symbols, and the panel of its tax system.
void Tfa02_frm::prepareTotals() {
    const ledger::CompanyCurrencies currencies = ledger::CompanyCurrencies::read(*m_connection);
    SetCurrencyRates(currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        currencies.signs);
    const bool vat = dm().taxSetup().vat;
    Panel5->setVisible(!vat);
    pnlVat->setVisible(vat);
    if (vat && dm().taxSetup().vatCount == 0)
        showInformation(msg("fa020.noTaxRates"), this);
    m_companyProvince = sessionCompanyProvince();
    showTaxNames();
}

void Tfa02_frm::showTaxNames() {
    // The ship-to province once a client is chosen; until then the company's own.
    const bool client =
        m_open && !dm().header().field(QStringLiteral("Fahdr_client")).asString().trimmed().isEmpty();
    const TaxNames names = taxNames(dm().taxSetup(), client ? dm().province() : m_companyProvince);
    Label9->setText(names.tax1);
    Label10->setText(names.tax2);
}

void Tfa02_frm::showTotalsPanels() {
    const Dataset& h = dm().header();
    showDocumentTotals(h, SubTotal, Gst, Pst, Total, AmountShown::WithSymbol);
    showTaxNames();
    if (m_open) { // what Accept will post, not the sum of the lines' rounded taxes
        const Tfa02_dm::TotalsToPost posted = dm().totalsToPost();
        Gst->setText(documentAmountText(posted.tax1, AmountShown::WithSymbol));
        Pst->setText(documentAmountText(posted.tax2, AmountShown::WithSymbol));
        Total->setText(documentAmountText(posted.total, AmountShown::WithSymbol));
    }
    showDocumentVatTotals(h, dm().taxTotal(), VatSubTotal, VatTaxes, VatTotal,
                          AmountShown::WithSymbol);
    const QString freight = h.field(QStringLiteral("Fahdr_Freight")).asCurrency().toString(2);
    for (QLineEdit* field : {Freight_field, VatFreight_field})
        if (!field->isModified()) // a freight being typed stays as typed
            field->setText(freight);
}

void Tfa02_frm::setTotalsShown(bool shown) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{SubTotal, Gst, Pst, Total, VatSubTotal, VatTaxes, VatTotal,
                                         Freight_field, VatFreight_field, btnVATDetails})
        w->setVisible(shown);
}

// Back to the start state: no amount, and the home currency's symbol.
void Tfa02_frm::clearTotals() {
    for (QLabel* l : {SubTotal, Gst, Pst, Total, VatSubTotal, VatTaxes, VatTotal})
        l->clear();
    // setText, not clear(): clear() counts as the user's edit, and a freight box marked as
    // edited would keep its blank and be taken as a freight of 0 at Accept.
    for (QLineEdit* field : {Freight_field, VatFreight_field})
        field->setText(QString());
    SelectCurrencySymbol(0);
}

bool Tfa02_frm::freightExit(QLineEdit* field) {
    if (!m_open || !field->isModified())
        return true;
    const QString text = field->text().trimmed();
    const std::optional<Currency> typed =
        text.isEmpty() ? std::optional(Currency()) : parseTypedAmount(text);
    field->setModified(false);
    if (!typed) {
        showTotalsPanels(); // the freight as it was
        showInformation(msg("fa02.freightNotAmount"), this);
        field->setFocus();
        field->selectAll();
        return false;
    }
    if (*typed != dm().header().field(QStringLiteral("Fahdr_Freight")).asCurrency())
        dm().setFreight(*typed);
    showTotals();
    return true;
}

void Tfa02_frm::btnVATDetailsClick() {
    if (!m_open)
        return;
    TfrmTaxes dialog(dm().header(), dm().taxSetup(), QStringLiteral("fa02"), this);
    dialog.FormShow();
    execModal(dialog);
}

void Tfa02_frm::closeEvent(QCloseEvent* event) {
    SelectCurrencySymbol(0); // no other screen keeps the client's symbol
    TEntryScreenOf::closeEvent(event);
}

} // namespace orvel::invoicing
