#pragma once

#include "forms/veltmain.h"
#include "invoicing/documenttaxes.h"

#include <QCheckBox>
#include <QPushButton>
#include <array>
#include <functional>

namespace orvel {
class Dataset;
}

namespace orvel::invoicing {

// "Set taxable code": the twelve tax flags of the current document line. Under the VAT
// system one box per row of the tax table, captioned with its description; under the Canadian
// system boxes 1 and 2 with the captions the caller gives. OK writes every flag back to the
// line: through `setFlag` when given (the document model, which recomputes the line for each
// changed flag), else straight into the line, posted. Cancel changes nothing.
class TfrmSetTaxable : public TfrmSubVeltMain {
    Q_OBJECT
public:
    using FlagSetter = std::function<void(int tax, bool on)>;
    TfrmSetTaxable(Dataset& lines, const TaxSetup& taxes, const QString& caption1,
                   const QString& caption2, FlagSetter setFlag = {},
                   const QString& screenCode = QStringLiteral("fa02"), QWidget* parent = nullptr);
    // Shows the boxes and reads the line's flags (also run when shown).
    void FormShow();
    void btnOkClick();

    std::array<QCheckBox*, 12> chkTaxable{};
    QPushButton *btnOk, *btnCancel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Dataset& m_lines;
    TaxSetup m_taxes;
    QString m_caption1, m_caption2;
    FlagSetter m_setFlag;
};

} // namespace orvel::invoicing
