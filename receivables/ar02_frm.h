#pragma once

#include "forms/veltmain.h"
#include "receivables/ar02_dm.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvel {
class DatasetBinding;
class TVeltranaDBEdit;
} // namespace orvel

namespace orvel::receivables {

// "Maintenance of salesreps": one rep at a time, the code doubling as a search field, edits
// under the rep's lock row.
class Tar02_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tar02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar02_frm(QWidget* parent = nullptr);
    ~Tar02_frm() override;

    Tar02_dm& dm() { return *m_dm; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void CodeBtnClick();
    void CodeExit();
    QString message(int line) const;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TVeltranaDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5;
    QToolButton* CodeBtn;
    QCheckBox* DBCheckBox1;
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setButtons();
    void setFieldsEnabled(bool editing, bool inserting);
    void showRecord();
    void beginEdit();
    void afterNavigate();

    std::unique_ptr<Tar02_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    bool m_activated = false;
    bool m_showing = false;
};

} // namespace orvel::receivables
