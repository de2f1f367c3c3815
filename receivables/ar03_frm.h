#pragma once

#include "forms/masterlistscreen.h"
#include "receivables/ar03_report.h"

namespace orvel::receivables {

// "List of clients": prints, previews or exports the client file, detailed or summary, for
// a choice of clients in client or salesrep order. Writes nothing.
class Tar03_frm : public TMasterListScreen {
    Q_OBJECT
public:
    explicit Tar03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar03_frm(QWidget* parent = nullptr);

    ClientListSelection selection() const;
    Tar03_qrfrm& chosenReport() { return static_cast<Tar03_qrfrm&>(chosenList()); }

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3, *SearchBtn4, *SearchBtn5;
    TRadioGroup *RadioGroup1, *RadioGroup2, *RadioGroup3;

protected:
    std::unique_ptr<report::ListRowSource> listRows() override {
        return clientListRows(connection(), selection());
    }
    void translateLists(Connection& languages, const QString& table) override;
    QString helpPage() const override { return QStringLiteral("ar03_frm"); }

private:
    Tar03_qrfrm m_detailed{false};
    Tar03_qrfrm m_summary{true};
};

} // namespace orvel::receivables
