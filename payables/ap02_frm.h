#pragma once

#include "forms/masterlistscreen.h"
#include "payables/ap02_report.h"

namespace orvel::payables {

// "List of suppliers": prints, previews or exports the supplier file, detailed or summary,
// for a range of codes, one territory or all, active, inactive or all suppliers. Writes
// nothing.
class Tap02_frm : public TMasterListScreen {
    Q_OBJECT
public:
    explicit Tap02_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tap02_frm(QWidget* parent = nullptr);

    SupplierListSelection selection() const;
    Tap02_qrfrm& chosenReport() { return static_cast<Tap02_qrfrm&>(chosenList()); }

    QLabel *Label1, *Label2, *Label3;
    TVeltranaMaskEdit *FromSupplier, *ToSupplier, *Terr;
    QToolButton *Search_btn1, *Search_btn2, *BitBtn3;
    TRadioGroup *cbx_Active, *Detail_Summary;

protected:
    std::unique_ptr<report::ListRowSource> listRows() override {
        return supplierListRows(connection(), selection());
    }
    void translateLists(Connection& languages, const QString& table) override {
        m_detailed.translate(languages, table);
        m_summary.translate(languages, table);
    }
    QString helpPage() const override { return QStringLiteral("ap02_frm"); }

private:
    Tap02_qrfrm m_detailed{false};
    Tap02_qrfrm m_summary{true};
};

} // namespace orvel::payables
