#pragma once

#include "forms/actionmap.h"
#include "forms/veltmain.h"
#include "foundation/maintenancedata.h"

#include <QList>
#include <initializer_list>
#include <memory>

class QGridLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orvel {

class DatasetBinding;
class TDBNavigator;
class TVeltranaDBEdit;

// One field of a maintenance page: its caption and its edit bound to a column of the screen's
// records. Object names are those of the screen's text table; the caption is the English text
// the table replaces.
struct FieldSpec {
    // When the edit is open: in every state, only while a record is added or edited, or only
    // while one is added (the code, first of the page: leaving it on a stored code edits that
    // record instead).
    enum class Opens {
        Always,
        WhileEditing,
        WhileAdding,
        // Never typed (kept by postings); while browsing and adding (a master file's code:
        // a search field while nothing is edited).
        Never,
        ExceptEditing,
    };
    // What F2 (and the search button) picks into the field while a record is edited: nothing,
    // an account of the chart, or the screen's own list (its pickField hook). Record: the
    // record list (pickRecord) while nothing is edited.
    enum class Pick { None, Account, Screen, Record };

    const char* name;                  // the edit ("DBEdit1")
    const char* captionName = nullptr; // its caption ("Label1"); none: the edit has no caption
    const char* caption = nullptr;
    const char* field; // the column
    int row = 0;
    int column = 0;               // the page's column: caption and edit take two grid columns
    int width = 0;                // pixels; 0 leaves the edit's own
    int length = 0;               // characters; 0 leaves the column's
    Qt::Alignment alignment = {}; // none: the column's
    Opens opens = Opens::Always;
    Pick pick = Pick::None;
    const char* pickButton = nullptr; // the search button beside it, when it has one
};

// What the base puts in a maintenance screen's bottom bar besides Add, Edit, Delete, Save,
// Cancel, Help and Exit.
struct RecordBar {
    bool navigator = false;   // DBNavigator1 (first, prior, next, last) at the left
    bool printButton = false; // PrintBtn: the window printed as it looks
    // CopyBtn after Cancel: "Copy current record" (the copyRecord hook), Ctrl+C while browsing.
    bool copyButton = false;
    int buttonWidth = 0;              // the buttons' least width; 0 leaves their own
    // The buttons' object names, where the screen's text table names them otherwise.
    struct Names {
        const char *add = "AddBtn", *edit = "EditBtn", *remove = "DeleteBtn", *save = "SaveBtn",
                   *cancel = "CancelBtn", *copy = "CopyBtn", *help = "HelpBtn", *exit = "ExitBtn";
    } names = {};
    int navigatorGap = 12; // pixels between the navigator and the Add button
};

// A page of a maintenance screen laid out on tabs (`PageControl1`): the tab's object name,
// its title and its declared fields.
struct FieldPage {
    const char* name; // "TabSheet1"
    const char* title;
    QList<FieldSpec> fields;
};

// The base of the maintenance screens: a page of declared fields bound to the records of the
// screen's data module, the record bar, the keys and the life cycle of one record. It runs
// what every maintenance screen does (the first activation once: texts, data opened, first
// record shown; browse, edit and insert with the buttons and keys of each state; the delete
// question; a refused save shown with the focus back in the page; an edit a lock holder
// refused left in browse, the module's lock handler having named the holder; the data closed
// with the window) and calls the screen's hooks.
//
// Keys, registered once in the action map: F1 help, F2 the record list while browsing and the
// list of the focused field while editing; while browsing Up/Page Up and Down/Page Down move
// one record, Home and End to the first and last, Insert adds, Delete deletes, F6 edits; while
// editing F7 saves and F8 cancels.
class TMaintenanceScreen : public TfrmVeltMain {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    ~TMaintenanceScreen() override;

    // The first activation (once): the screen's text table applied, the data opened, the
    // first record shown, then the screen's `activated` hook.
    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void CopyBtnClick();
    // Leaving the code of a record being added (a first field open only while adding): a code
    // already stored edits that record instead, when the data module says so. A code that is
    // also a search field (open except while editing): typing in it while browsing starts an
    // edit of the record shown, and leaving it goes to the record typed (and edits it).
    void CodeExit();

    State state() const;
    ActionMap& actions() { return m_actions; }
    DatasetBinding* binding() const { return m_binding; }

    // The edits and captions of the declared fields, in their order (a field without a
    // caption has none in Labels).
    QList<TVeltranaDBEdit*> Edits;
    QList<QLabel*> Labels;
    TDBNavigator* Navigator = nullptr;
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *HelpBtn, *ExitBtn;
    QPushButton* PrintBtn = nullptr;
    QPushButton* CopyBtn = nullptr;
    // The tabs of a screen declared in pages (`PageControl1`); null for one page.
    QTabWidget* Pages = nullptr;

protected:
    // `code` is the command code, which names the window (T<code>_frm), its text table and
    // its help page; the screen owns `data` from here on.
    TMaintenanceScreen(const QString& code, std::unique_ptr<MaintenanceData> data,
                       QList<FieldSpec> fields, RecordBar bar, QWidget* parent);
    // A screen of several pages, each a tab with the grid of its fields.
    TMaintenanceScreen(const QString& code, std::unique_ptr<MaintenanceData> data,
                       QList<FieldPage> pages, RecordBar bar, QWidget* parent);

    MaintenanceData& data() { return *m_data; }
    const MaintenanceData& data() const { return *m_data; }
    const QString& code() const { return m_code; }
    // The text table followed by the language (the command code unless set).
    void setTextTable(const QString& table) { m_textTable = table; }
    // The page above the record bar and the grid of the declared fields, where a screen adds
    // controls of its own.
    QVBoxLayout* page() const { return m_page; }
    QGridLayout* fieldGrid() const { return m_grid; }
    // The tab and grid of page `index` of a screen declared in pages.
    QWidget* pageWidget(int index) const;
    QGridLayout* pageGrid(int index) const { return m_pageGrids.value(index); }
    TVeltranaDBEdit* fieldEdit(const char* name) const;
    // The screen's members named after its text table given the edits and captions of the
    // declared fields, in their order (`Edits`, `Labels`): a short declaration in place of an
    // assignment each.
    void nameFields(std::initializer_list<TVeltranaDBEdit**> edits,
                    std::initializer_list<QLabel**> captions);
    // More declared fields, laid out in a grid of the screen's own (a group box): bound,
    // opened for the state and listed in Edits and Labels like the page's.
    void addFields(QWidget* parent, QGridLayout* grid, const QList<FieldSpec>& fields);

    // Hooks. `activated` once after the first record is shown; `showRecord` after each move
    // and state change (the controls not bound to a column); `startNewRecord` begins an
    // addition (the module's insert unless said); `saveRecord` saves or says why not (false:
    // the refusal is shown and the record stays edited); `deleteRecord` after the user
    // confirmed; `pickField` picks into a field of the screen's own list, `pickRecord` shows
    // the record list (F2 while browsing) and moves to the record chosen; `helpPage` names the
    // help page; `screenKey` runs a key of the screen's own before the action map (true: it
    // was handled).
    virtual void activated() {}
    virtual void showRecord() {}
    virtual void startNewRecord();
    virtual bool saveRecord();
    virtual void deleteRecord();
    virtual void pickField(const FieldSpec&) {}
    virtual void pickRecord() {}
    virtual QString helpPage() const;
    virtual bool screenKey(QKeyEvent*) { return false; }
    // `dataOpened` at the first activation once the data is open, before the first record is
    // shown (the screen fills its lists); `enableControls` opens the screen's own controls for
    // the state, after the declared fields; `navigated` after a record or state was shown
    // (not after a refused save); `codeNotFound` says that the code typed in the search field
    // names no record; `takeControls` puts the screen's own controls into the record as a save
    // begins, before the bound fields; `copyRecord` begins an addition copied from the record
    // shown.
    virtual void dataOpened() {}
    virtual void enableControls(State) {}
    virtual void navigated() {}
    virtual void codeNotFound() {}
    // A code typed while adding names a stored record: called before that record is edited
    // instead (the screen may say so).
    virtual void codeFoundWhileAdding() {}
    virtual void takeControls() {}
    virtual void copyRecord() {}
    // Why the record shown may not be deleted, in the user's language, told before the delete
    // question is asked; empty (the default) when it may.
    virtual QString refusalOfDelete() { return {}; }
    // The field that takes the typing when an edit begins: the first after the code (the only
    // one when it is alone) unless the screen says otherwise.
    virtual QWidget* editFocus();
    // The field that takes the typing when an addition begins (Add, Copy): the first declared
    // field unless the screen says otherwise (a code of the screen's own).
    virtual QWidget* addFocus();

    // The record shown again: fields opened for the state, the screen's showRecord, buttons.
    void afterNavigate();
    // The buttons and keys set for the state and the records.
    void setButtons();
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void construct(QWidget* central, RecordBar bar);
    void layOutFields(QWidget* parent, QGridLayout* grid, const QList<FieldSpec>& fields);
    void addRecordBar(QWidget* central, RecordBar bar);
    void registerKeys();
    void setFieldsEnabled();
    void move(void (DatasetBinding::*step)());
    // F2: the record list while browsing, the list of the focused field while editing.
    void listKey();
    void searchCodeExit();
    // A code is being typed into the search field (browsing, the code not yet left).
    bool typingSearchCode() const;
    void pickInto(qsizetype field);

    QString m_code;
    QString m_textTable;
    std::unique_ptr<MaintenanceData> m_data;
    QList<FieldSpec> m_fields;
    DatasetBinding* m_binding;
    QVBoxLayout* m_page;
    QGridLayout* m_grid = nullptr;
    QList<QGridLayout*> m_pageGrids;
    QList<QToolButton*> m_pickButtons; // by field; null where a field has none
    bool m_taking = false; // a save is putting the controls into the record
    ActionMap m_actions;
};

// A maintenance screen over a data module of its own type (`dm()`).
template <class DataModule> class TMaintenanceScreenOf : public TMaintenanceScreen {
public:
    DataModule& dm() { return static_cast<DataModule&>(data()); }

protected:
    TMaintenanceScreenOf(const QString& code, std::unique_ptr<DataModule> dm,
                         QList<FieldSpec> fields, RecordBar bar, QWidget* parent)
        : TMaintenanceScreen(code, std::move(dm), std::move(fields), bar, parent) {}
};

} // namespace orvel
