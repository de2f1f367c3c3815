#pragma once

#include "forms/veltmain.h"
#include "foundation/masterfile.h"

#include <QList>
#include <QPair>

class QCheckBox;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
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

    // Builders: a bound edit (kept with the fields the state opens), a label, a list button,
    // a check box bound to a flag column.
    TVeltranaDBEdit* fieldEdit(const char* name, const char* field, int width, QWidget* parent);
    static QLabel* caption(const char* name, const char* text, QWidget* parent);
    static QToolButton* listButton(const char* name, QWidget* parent);
    QCheckBox* flag(const char* name, const char* text, const char* field, QWidget* parent);
    // A label and its control (and a second one beside it) on a row of a grid.
    static void addRow(QGridLayout* grid, int row, int column, QLabel* label, QWidget* control,
                       QWidget* extra = nullptr);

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
