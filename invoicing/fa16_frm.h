#pragma once

#include "forms/reportscreen.h"
#include "invoicing/fa16_report.h"

#include <memory>

namespace orvel::invoicing {

// "List of special prices": the clients' special prices of a client range, optionally of one
// product line and an item range, for active, inactive or all clients, with the price each
// formula gives today. Writes nothing.
class Tfa16_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tfa16_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa16_frm(QWidget* parent = nullptr);
    ~Tfa16_frm() override;

    SpecialPriceSelection selection() const;
    Tfa16_qrfrm& report() { return m_report; }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    TVeltranaMaskEdit *FromClient, *ToClient, *Line, *From_item, *To_item;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5;
    QComboBox* cbx_Active;

protected:
    void activated() override;
    // A reversed client or item range is emptied (focus on its first box): false then.
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("fa16_frm"); }

private:
    Tfa16_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::invoicing
