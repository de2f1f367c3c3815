#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "receivables/ar08_dm.h"
#include "receivables/clientrange.h"

#include <functional>
#include <memory>

class QDateTimeEdit;

namespace orvel::report {
class PrintJob;
}

namespace orvel::receivables {

// The message lines of the screen's memo.
enum class Ar08Line : int {
    PrintOthers = 0, // Yes/No: print the statements of clients not e-mailed
    MailDone = 1,    // the e-mail run is finished
    NoSender = 2,    // no sender is set up for e-mail
    NoRevenueAccount = 5,
    ChargeMemo = 6,
    ReversalMemo = 7,
    NotSent = 8, // the statements that could not be sent, listed after it
};

// "Account statements": selects clients and prints, previews, exports or e-mails their
// statements from the statement layout; with the interest box ticked, printing, previewing
// and exporting take back the unpaid interest charges first and charge interest after.
class Tar08_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tar08_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar08_frm(QWidget* parent = nullptr);
    ~Tar08_frm() override;

    void EmailBtnClick();
    void RateExit();
    void InterestCheckClick();

    StatementSelection selection() const;
    // The statement report of the clients chosen for previewing and exporting (base layout).
    std::unique_ptr<Tar08_qrfrm> previewReport();
    Tar08_dm& dm() { return *m_dm; }

    // How a statement reaches the printer (a test records it instead).
    std::function<bool(const report::RenderedDocument&, report::PrintJob& job)> printDocument;

    TRadioGroup *RadioGroup1, *RadioGroup2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10;
    TVeltranaMaskEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3;
    QGroupBox* GroupBox1;
    QListWidget* ListBox1;
    QPushButton *AddBtn, *RemoveBtn;
    QDateTimeEdit* DateTimePicker1;
    QCheckBox* CheckBox1;
    QComboBox *ComboBox1, *ComboBox2;
    QGroupBox* GroupBox2;
    QLineEdit* Edit6;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* IntlStrings1;
    QPushButton* EmailBtn;

protected:
    void activated() override;
    // The interest rate is a number (else the focus goes to its box and nothing runs).
    bool choicesAccepted(Use use) override;
    // With the interest box ticked, the unpaid charges are taken back before the statements
    // are made...
    bool readRows(Use use) override;
    // ...and interest is charged after them, however the run ended.
    void afterRun(Use use, bool done) override;
    // The statements of the clients chosen (base layout), for a preview or an export.
    report::Report& prepare(Use use) override;
    // Every client's statement from its own layout, in one print job.
    bool print() override;

private:
    QString message(Ar08Line line) const;
    std::optional<double> rate();
    bool postsInterest(double rate) const;
    StatementOptions options(double rate) const;
    void reverse(double rate);
    void charge(double rate);
    QString companyFolderPath() const;
    // Writes the client's statement to a fresh folder; empty when the export failed.
    QString writeAttachment(Tar08_qrfrm& form, const QString& folder, const QString& client);

    CodeRange m_clients;
    CodeBox m_territory, m_minimum, m_rateBox;
    std::unique_ptr<Tar08_dm> m_dm;
    std::unique_ptr<Tar08_qrfrm> m_statements;
    double m_rate = 0;
};

} // namespace orvel::receivables
