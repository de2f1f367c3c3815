#pragma once

#include "forms/veltmain.h"
#include "foundation/codetable.h"

#include <memory>

class QLabel;
class QPushButton;

namespace orvel {

class DatasetBinding;
class TVeltranaDBEdit;

// A plain editor of a code table of a master file: the fields of the current row, Add,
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
    // The screen-text table, followed by the language (the command code unless set).
    QString m_textTable;
    bool m_activated = false;
};

// A code table whose code is typed only while adding (territories): the fields open only
// while adding (both) or editing (the description); a code typed while adding that exists
// switches to editing that row.
class TTerritoryTable_frm : public TCodeTable_frm {
    Q_OBJECT
public:
    void CodeExit();

protected:
    TTerritoryTable_frm(std::unique_ptr<TCodeTable_dm> dm, const QString& code,
                        QList<FieldSpec> fields, int codeLength, QWidget* parent);
    void setFieldsEnabled() override;
};

} // namespace orvel
