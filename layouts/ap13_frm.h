#pragma once

#include "layouts/labelrecords.h"
#include "layouts/labelscreen.h"
#include "layouts/partnerlabels.h"

namespace orvel::layouts {

// "Supplier labels": an address label designed on the screen, printed for the suppliers of a
// code range, a territory mask, an activity and a minimum balance, one per supplier.
class Tap13_frm : public TLabelScreen {
    Q_OBJECT
public:
    explicit Tap13_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tap13_frm(QWidget* parent = nullptr);

    SupplierLabelChoice choice() const;
    LabelSheet& sheet() { return m_sheet; }

    TVeltranaMaskEdit *FromSupplier, *ToSupplier, *Terr, *Balances;
    QToolButton *FromSupplierBtn, *ToSupplierBtn, *TerrBtn;
    TRadioGroup* cbx_Active;

protected:
    void labelsActivated() override;
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;

private:
    LabelSheet m_sheet;
    LabelRecordRows m_rows;
};

} // namespace orvel::layouts
