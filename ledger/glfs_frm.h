#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "ledger/glfs_dm.h"
#include "ledger/glfs_report.h"
#include "report/document.h"

#include <QTextCharFormat>
#include <functional>
#include <memory>

namespace orvel::ledger {

class Tglfs_range_dlg;

// "Field editor": the definition of one field of the working copy.
class TFieldDialog : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TFieldDialog(QWidget* parent = nullptr);
    // Shows the definition; a type the list does not hold leaves the list as it was.
    void setDefinition(const FieldDefinition& d);
    FieldDefinition definition() const;

    void ListBtnClick();  // "List of accounts": a chosen account is a new line of the memo
    void RangeBtnClick(); // "From-To account": the range dialog
    std::function<int()> pickAccount;
    std::function<bool(int)> accountExists;
    std::function<QString(int)> message;
    Tglfs_range_dlg* rangeDialog = nullptr; // the window's range dialog

    QLabel *Label1, *Label2, *Label3, *Label4;
    QComboBox* ComboBox1;    // field type
    QLineEdit* DBEdit1;      // total level, one digit
    QComboBox* DbComboBox1;  // Debit, Credit
    QPlainTextEdit* DBMemo1; // account list
    QPushButton *ListBtn, *RangeBtn, *OKBtn, *CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_tag = 0;
};

// "From-to account": appends "-first" and "@last" to the field editor's account list.
class Tglfs_range_dlg : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tglfs_range_dlg(QWidget* parent = nullptr);
    // The two lines to append, or nothing when a box does not hold an integer.
    QStringList rangeLines() const;
    // Leaving a box: its integer must be an account of the chart.
    bool checkBox(QLineEdit* box);
    std::function<bool(int)> accountExists;
    std::function<QString(int)> message;
    std::function<int()> pickAccount;

    QLabel *Label1, *Label2;
    QLineEdit *FromAccount, *ToAccount;
    QToolButton *SearchBtn1, *SearchBtn2;
    QPushButton *OKBtn, *CancelBtn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override; // F2: the account list
};

// "Copy report": the new name of a copy.
class TCopyDialog : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TCopyDialog(QWidget* parent = nullptr);
    void OkBtnClick();
    // Checks the trimmed name (written back into the box); true closes the dialog.
    std::function<bool(const QString&)> tryCopy;

    QLabel *Label1, *Label2;
    QLineEdit* OldReportName;
    QLineEdit* NewReportName;
    QPushButton *OkBtn, *CancelBtn;
};

// "Maintenance of financial statements": the financial report designer.
class Tglfs_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tglfs_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tglfs_frm(QWidget* parent = nullptr);
    ~Tglfs_frm() override;

    Tglfs_dm& dm() { return *m_dm; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    // Browse (false) or edit (true): the toolbars follow.
    virtual void SetEditMode(bool editing);
    bool editing() const { return m_state != State::Browse; }

    void ButtonaddClick();
    void ButtoneditClick();
    void ButtondeleteClick();
    void ButtonsaveClick();
    void ButtoncancelClick();
    void SearchBtnClick();
    void ReportNameExit();
    void Add_tagClick();
    void Edit_TagClick();
    void PageBreakClick();
    void CopyBtnClick();
    void CutBtnClick();
    void PasteBtnClick();
    void PasteFieldClick();
    void CopyReportBtnClick();
    void Button1Click();
    void Prev_btnClick();
    void btnFindAccountsClick();
    // The definition of field `number` in the field editor; a new field when there is none.
    void EditFieldTag(int number);

    enum Line : int {
        NoName = 0,
        NameExists = 1,
        PreviewLandscape = 2,
        NameEmpty = 3,
        NotAnAccount = 4,
        DebitWord = 5,
        CreditWord = 6,
        AccountTitle = 7,
        DescriptionTitle = 8,
        ReportCaption = 9,
    };
    QString message(int line) const;

    // The last report laid out by a preview (tests read it).
    const report::RenderedDocument& lastDocument() const { return m_lastDocument; }
    TqrfrmMissingAccounts& missingAccountsReport() { return m_missing; }

    QLineEdit* ReportName;
    QToolButton* SearchBtn;
    QComboBox *FontCombo, *SizeCombo;
    QToolButton *Bold_text, *Italic_text, *UnderLine_text, *Center_text;
    QTextEdit* EditWindow;
    QPushButton *Add_tag, *Edit_Tag, *PageBreak, *CopyBtn, *CutBtn, *PasteBtn, *PasteField;
    QPushButton *CopyReportBtn, *Button1, *Prev_btn, *btnFindAccounts;
    TDBNavigator* DBNavigator1;
    QPushButton *Buttonadd, *Buttonedit, *Buttondelete, *Buttonsave, *Buttoncancel;
    QPushButton *Exit_btn, *Help_btn;
    QPlainTextEdit* IntlStrings1;
    TFieldDialog* FieldDialog;
    Tglfs_range_dlg* RangeDialog;
    TCopyDialog* CopyDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class State { Browse, Insert, Edit };
    void build();
    void showRecord();
    void setButtons();
    void resetToolbar();
    void syncToolbar();
    // The editor's cursor with its selection widened over tags and marks.
    void snapSelection();
    void formatSelection(const std::function<void(QTextCharFormat&)>& change);
    bool editorKey(QKeyEvent* key);
    void preview(report::Report& r);
    bool accountExists(int account);
    int pickAccountHere();

    std::unique_ptr<Tglfs_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    QTextEdit* m_hidden = nullptr; // Paste special's scratch editor
    State m_state = State::Browse;
    bool m_syncing = false;
    Tglfs_qrfrmfs_frm m_structure;
    TqrfrmMissingAccounts m_missing;
    report::RenderedDocument m_lastDocument;
};

} // namespace orvel::ledger
