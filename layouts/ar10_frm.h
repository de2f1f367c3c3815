#pragma once

#include "layouts/labelrecords.h"
#include "layouts/labelscreen.h"
#include "layouts/partnerlabels.h"

namespace orvel::layouts {

// "Client labels": an address label designed on the screen, printed for the clients of a code
// and salesrep range, a territory, an activity and a minimum balance, so many per client.
class Tar10_frm : public TLabelScreen {
    Q_OBJECT
public:
    explicit Tar10_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tar10_frm(QWidget* parent = nullptr);

    ClientLabelChoice choice() const;
    LabelSheet& sheet() { return m_sheet; }

    TVeltranaMaskEdit *FromClient, *ToClient, *FromSalesman, *ToSalesman, *Terr, *Balances,
        *edtNumberOfLabels;
    QToolButton *FromClientBtn, *ToClientBtn, *FromSalesmanBtn, *ToSalesmanBtn, *TerrBtn;
    TRadioGroup *cbx_Active, *RadioGroup2;

protected:
    void labelsActivated() override;
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;

private:
    LabelSheet m_sheet;
    LabelRecordRows m_rows;
};

} // namespace orvel::layouts
