#pragma once

#include "forms/veltmain.h"
#include "foundation/masterfile.h"

#include <QList>
#include <QPair>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace orvel {

class DatasetBinding;
class TContactGrid;
class TVeltranaDBEdit;

// The window of a master file with contacts (clients, suppliers): one record at a time on
// pages, the code open as a search field while nothing is edited (typing in it starts an edit
// of the record shown, leaving it goes to the typed record), the record buttons, the
// contacts page and the keys of a maintenance screen. The screen builds its controls with the
// builders below, names its parts and gives the steps that are its own.
class TMasterFile_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    // A line of the screen's message list.
    QString message(int line) const;

protected:
    explicit TMasterFile_frm(QWidget* parent);

    // The parts the shared steps work on, set by the screen as it builds them.
    struct Parts {
        TMasterFile_dm* dm = nullptr;
        DatasetBinding* binding = nullptr;
        QTabWidget* pages = nullptr;
        TVeltranaDBEdit* code = nullptr;
        TVeltranaDBEdit* name = nullptr;
        QToolButton* search = nullptr;
        TContactGrid* contacts = nullptr;
        QPushButton *add = nullptr, *edit = nullptr, *remove = nullptr, *save = nullptr,
                    *cancel = nullptr, *copy = nullptr;
        QPlainTextEdit* messages = nullptr;
        QString helpForm;
        int unknownCodeLine = -1; // a typed code that matches no record
        int hasItemsLine = -1;    // a delete refused for the record's items
        bool cancelAlwaysEnabled = false;
    };
    Parts m_parts;

    // The data module and binding the shared steps work on (a moved record is shown again).
    void attach(TMasterFile_dm* dm, DatasetBinding* binding);
    // The window's page control (`PageControl1`) in a column; returns the column's layout.
    QVBoxLayout* addPages();
    QWidget* addPage(const char* name, const char* title);

    // Builders: a bound edit (kept with the fields the state opens), a label, a list button,
    // a check box bound to a flag column.
    TVeltranaDBEdit* fieldEdit(const char* name, const char* field, int width, QWidget* parent);
    static QLabel* caption(const char* name, const char* text, QWidget* parent);
    static QToolButton* listButton(const char* name, QWidget* parent);
    QCheckBox* flag(const char* name, const char* text, const char* field, QWidget* parent);
    // A label and its control (and a second one beside it) on a row of a grid.
    static void addRow(QGridLayout* grid, int row, int column, QLabel* label, QWidget* control,
                       QWidget* extra = nullptr);

    // The record buttons in a row at the bottom (Help and Exit at the right), named by the
    // screen; Add to Copy go into the parts. Returns Help and Exit.
    struct RecordButtonNames {
        const char *add, *edit, *remove, *save, *cancel, *copy, *help, *exit;
    };
    QPair<QPushButton*, QPushButton*> addRecordButtons(QWidget* parent, QBoxLayout* page,
                                                       const RecordButtonNames& names);

    // The province of an address: the Canadian list, the United States list or a free box,
    // as the country decides; the province as the control shown gives it.
    struct ProvinceControls {
        QComboBox *canada = nullptr, *states = nullptr;
        TVeltranaDBEdit* other = nullptr;
        QWidget* page = nullptr;
    };
    ProvinceControls m_province;
    void showProvince(bool canada, bool states, const QString& province,
                      const QStringList& provinces, const QStringList& stateList);
    QString provinceOnScreen() const;
    // A province chosen from a list is the record's at once (`field`, with the free box bound
    // to it), so that a record shown again while another field is edited keeps it.
    void keepChosenProvince(const QString& field);

    // Showing a record: false while one is shown already or the table is closed; the flags
    // take their columns. shownValue is a column of the record (null when there is none).
    bool beginShowing();
    QVariant shownValue(const char* column) const;
    void endShowing();
    // The account pick list into an account box of the record being edited.
    void pickAccountInto(TVeltranaDBEdit* box);

    // The screen's own steps.
    virtual void showRecord() = 0;
    virtual void setFieldsEnabled(bool editing, bool inserting) = 0;
    virtual void startNewRecord() = 0;
    virtual void copyRecord() = 0;
    // The code of a new record was entered: false when a record has it already.
    virtual bool newCodeEntered(const QString& code) = 0;
    virtual void pickRecord() = 0;
    virtual void saveRecord() = 0;

    // The shared steps.
    bool editing() const;
    void setButtons();
    void afterNavigate();
    void beginEdit();
    void showNewRecord();
    // Shows a refusal (a message line, or a text with a Yes button) and takes the user to
    // its page and column.
    void showRefusalAt(int line, const QString& text, int page, const QString& field);
    void addRecord();
    void editRecord();
    void copyCurrentRecord();
    void deleteRecord();
    void cancelRecord();
    void codeExit();
    // After a save: a refusal is shown by `showRefused`, a code another workstation took
    // meanwhile by the text `codeTakenKey`; a save goes back to browsing.
    void afterSave(TMasterFile_dm::SaveOutcome outcome, const std::function<void()>& showRefused,
                   const char* codeTakenKey);
    // The record list (without its Add/Edit button) from the code box; the record chosen is
    // shown.
    void goToPicked(const QString& code);
    void mailTo(const QString& address) const;
    // The keys every master file has (Ctrl+C copies, then the maintenance keys); true when
    // the key was taken.
    bool masterFileKey(QKeyEvent* key);

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    QList<TVeltranaDBEdit*> m_fieldEdits;
    QList<QPair<QCheckBox*, QString>> m_flags;
    bool m_activated = false;
    bool m_showing = false;
};

} // namespace orvel
