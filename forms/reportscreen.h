#pragma once

#include "forms/actionmap.h"
#include "forms/choicespec.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "report/document.h"

#include <QHash>
#include <QList>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

// With the base's own, the controls a report screen's choices are made of, declared here once
// for every report screen.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace orvel {

class TRadioGroup;
class TVeltranaCustomMaskEdit;
class TVeltranaMaskEdit;

namespace report {
class Report;
}

// The base of the report screens: the screen's choices, "Display Print Dialog box", then
// Print, Preview, Export, Help and Exit. It runs what every report screen does (the first
// activation once, the choice checks before a run, the buttons off while a run lasts, the
// spreadsheet titles of an Excel export, the screen closed after an export) and calls the
// screen's hooks: `choicesAccepted` (the checks of the choices, which say what they refuse)
// and `prepare` (reads the rows and returns the report for one use).
class TReportScreen : public TfrmVeltMain {
    Q_OBJECT
public:
    // What the report is made for (a screen may show another label for a preview).
    enum class Use { Print, Preview, Export };

    ~TReportScreen() override;

    // The first activation (once): the connection opened, the controls made from the data
    // (`beforeTexts`), the screen's text table applied, then the screen's `activated` hook
    // (its lists, the captions of its report).
    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void PrintBtnClick();
    void PreviewBtnClick();
    void ExportBtnClick();

    // Lays the report out for the choices as `use` would; nothing when a check refused.
    std::optional<report::RenderedDocument> render(Use use = Use::Preview);
    // The report of a preview written to a PDF file; nothing when a check refused.
    void writePdf(const QString& path);

    ActionMap& actions() { return m_actions; }
    // A declared choice's control or caption by its object name (null when none): for tests
    // and pictures, which name controls as the text table does; the screen reads its handles.
    QWidget* declaredControl(const QString& name) const { return m_declared.value(name); }

    // "Display Print Dialog box": object name "CheckBox1", which a screen whose text table
    // names it otherwise renames.
    QCheckBox* PrintDialogBox;
    QPushButton *PrintBtn, *PreviewBtn, *ExportBtn, *HelpBtn, *ExitBtn;

protected:
    // `code` is the command code, which names the screen's text table; the screen reads on
    // `connectionString` (empty: the screen opens no connection of its own).
    TReportScreen(const QString& code, const QString& connectionString, QWidget* parent);

    const QString& code() const { return m_code; }
    Connection& connection() { return m_connection; }
    // The page (choices, then the printer choice, then the buttons) and the grid at its top
    // where a screen puts its option rows; `beforePrinterChoice` is where rows of another
    // shape (a radio group) go.
    QVBoxLayout* page() const { return m_page; }
    QGridLayout* choices() const { return m_choices; }
    // `stretch` above 0: the row takes the height the page has to spare (a page control).
    void addBeforePrinterChoice(QWidget* row, int stretch = 0);
    void addBeforePrinterChoice(QLayout* rows, int stretch = 0);
    // A screen whose print chooses its printer itself has no "Display Print Dialog box".
    void removePrinterChoice();
    // A run of the screen's own (E-mail): its button after Export, off while a run lasts.
    void addRunButton(QPushButton* button);

    // Hooks. `beforeTexts` runs once, the connection open, before the text table is applied:
    // the controls a screen makes from its data, which the table then captions; `activated`
    // runs once after it; `choicesAccepted` before each run
    // of a use (false: the screen showed why and nothing runs); `prepare` reads the rows and
    // returns the report for one use; `helpPage` names the help page (the object name without
    // its T, as the command names it).
    virtual void beforeTexts() {}
    virtual void activated() {}
    virtual bool choicesAccepted(Use) { return true; }
    // `readRows` runs after the checks, the buttons off, before any dialog: a screen that
    // learns only from its rows whether there is anything to print reads them there and
    // returns false after saying why (nothing runs). By default nothing is read there and
    // `prepare` reads, for a print once the printer is chosen.
    virtual bool readRows(Use) { return true; }
    virtual report::Report& prepare(Use use) = 0;
    // The print of a run, its rows read: by default the report of `prepare` on the session's
    // printer, or through the print dialog when "Display Print Dialog box" is ticked or there
    // is no printer. A screen that prints many documents in one job prints them here. True
    // when it printed.
    virtual bool print();
    // After a run whose rows were read: `done` says whether it reached its end (printed,
    // exported; a preview once closed, and a layout by render, always).
    virtual void afterRun(Use, bool /*done*/) {}
    virtual QString helpPage() const;
    // A screen's own keys, before F2 on a declared box and the keys of the action map; true
    // when the key was handled.
    virtual bool screenKey(QKeyEvent*) { return false; }

    // A choice declared: laid out on the next row of `grid` (the choices grid unless said),
    // the list of a code box opened by F2 and by its button, and the handle it is read by,
    // which the screen keeps as a member (`CodeRange m_clients = declare({...});`). `row`, when
    // given, is where it goes (rows above left to choices declared after it).
    DeclaredChoice declare(const ChoiceSpec& choice, QGridLayout* grid = nullptr, int row = -1);
    // The lists of the declared boxes read on `company` (a screen whose data module holds the
    // connection it reads on) instead of the screen's own connection.
    void listsReadOn(Connection& company) { m_picks.readOn(company); }

    // The captions of a report from the screen's text table (the screen asks for it in
    // `activated`, for each of its reports).
    void translateReport(report::Report& r);
    // The code ranges of the choices, in order: the first typed backwards is emptied and the
    // focus goes to its first box (clearReversedRange); false then.
    using BoxRange = std::pair<TVeltranaCustomMaskEdit*, TVeltranaCustomMaskEdit*>;
    static bool rangesAccepted(std::initializer_list<BoxRange> ranges);
    // The buttons the base switches off while a run lasts (and a screen's own run buttons).
    void setBusy(bool busy);

private:
    void remember(QWidget* control);

    QString m_code;
    Connection m_connection;
    bool m_ownConnection;
    QVBoxLayout* m_page;
    QGridLayout* m_choices;
    QVBoxLayout* m_beforePrinter;
    QList<QPushButton*> m_runButtons;
    ActionMap m_actions;
    QHash<QGridLayout*, int> m_nextChoiceRow;
    ChoicePicks m_picks;
    QHash<QString, QWidget*> m_declared;
};

// The print, preview and export steps of a screen of another kind that prints a report (an
// inquiry's list): the screen says how its buttons are disabled meanwhile, how the chosen
// report is loaded with its rows (`load`) and which report that is (`report`).
struct ListReportSteps {
    QWidget* owner = nullptr;
    std::function<void(bool busy)> setBusy;
    std::function<void()> load;
    std::function<report::Report&()> report;
};

// Steps whose busy state disables `buttons` while a run lasts.
ListReportSteps listReportSteps(QWidget* owner, const QList<QWidget*>& buttons,
                                std::function<void()> load,
                                std::function<report::Report&()> report);

// The export product is cleared; the report is printed on the session's printer, or through
// the print dialog (any printer or a PDF file) with `printDialog` or when there is no printer
// (a cancel prints nothing). True when it printed.
bool printListReport(const ListReportSteps& steps, bool printDialog, int language);
void previewListReport(const ListReportSteps& steps, int language);
// The export dialog on the report; true when it ended with OK (the screen then closes).
bool exportListReport(const ListReportSteps& steps, int language);

// The column titles repeated for a spreadsheet (the band "ExcelTitles") print exactly when
// the product of the export being made is Excel, so a print or preview never shows them.
void followExportProduct(report::Report& r);

} // namespace orvel
