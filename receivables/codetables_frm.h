#pragma once

#include "forms/veltmain.h"
#include "receivables/codetables_dm.h"

#include <memory>

class QLabel;
class QPushButton;

namespace orvel {
class DatasetBinding;
class TVeltranaDBEdit;
} // namespace orvel

namespace orvel::receivables {

// A plain editor of a code table of the client file: the fields of the current row, Add,
// Edit, Delete, Save, Cancel, Print (the window as it looks), Help and Exit.
class TCodeTable_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    ~TCodeTable_frm() override;

    TCodeTable_dm& dm() { return *m_dm; }
    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();

    QList<QLabel*> Labels;
    QList<TVeltranaDBEdit*> Edits; // the code first
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *PrintBtn, *HelpBtn, *ExitBtn;

protected:
    struct FieldSpec {
        const char* label;
        const char* field;
        int width;
    };
    TCodeTable_frm(std::unique_ptr<TCodeTable_dm> dm, const QString& code, QList<FieldSpec> fields,
                   QWidget* parent);
    void closeEvent(QCloseEvent* event) override;
    // The fields open for the state (the terms keep theirs open in every state).
    virtual void setFieldsEnabled() {}
    void afterNavigate();
    void setButtons();

    std::unique_ptr<TCodeTable_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    QString m_code;
    bool m_activated = false;
};

// "Maintenance of client terms".
class Tarterms_frm : public TCodeTable_frm {
    Q_OBJECT
public:
    explicit Tarterms_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tarterms_frm(QWidget* parent = nullptr);
};

// "Maintenance of territories": the fields open only while adding (both) or editing (the
// description); a code typed while adding that exists switches to editing that territory.
class Tarterr_frm : public TCodeTable_frm {
    Q_OBJECT
public:
    explicit Tarterr_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tarterr_frm(QWidget* parent = nullptr);
    void CodeExit();

protected:
    void setFieldsEnabled() override;
};

} // namespace orvel::receivables
