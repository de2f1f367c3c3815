#pragma once

#include "forms/veltmain.h"
#include "invoicing/documenttaxes.h"

#include <QLabel>
#include <QPushButton>
#include <array>

namespace orvel {
class Dataset;
}

namespace orvel::invoicing {

// "Taxes": the document's taxes of the VAT system, one labelled amount per row of the tax
// table (lblTax<n> the tax's description, dbtTax<n> the header's Fahdr_tax<n>) and their
// total (TaxTotal). Opened by the invoice entry and the service invoice with their header
// and translated from the caller's language table (fa02 by default).
class TfrmTaxes : public TfrmSubVeltMain {
    Q_OBJECT
public:
    TfrmTaxes(Dataset& header, const TaxSetup& taxes,
              const QString& screenCode = QStringLiteral("fa02"), QWidget* parent = nullptr);
    // Fills the labels from the header's current values (also run when shown).
    void FormShow();

    std::array<QLabel*, 12> lblTax{};
    std::array<QLabel*, 12> dbtTax{};
    QLabel *Label1, *dbtTotal;
    QPushButton* OKBtn;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Dataset& m_header;
    TaxSetup m_taxes;
};

} // namespace orvel::invoicing
