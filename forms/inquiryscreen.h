#pragma once

#include "forms/veltmain.h"
#include "foundation/yearlists.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>

class QComboBox;
class QDate;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTemporaryDir;
class QUrl;
class QVBoxLayout;
class QWidget;

namespace orvel {

// The base of the inquiry screens ("Display of ..."): read-only pages of a file on one page
// control (`PageControl1`), its records listed on one of them and the current record's pages
// beside it, the hidden message memo, and the button row (a run of the screen's own at the
// left, Help and Exit at the right). It runs what every inquiry does: the first activation
// once (the screen's text table, then its `activated` hook), F1 and Help, Exit, the rows of its
// read-only grids, the mail log (the mail's text under the list, its attachment opened from a
// folder of the screen's own), a mail written to an address.
//
// The screen declares what differs: its tabs, its messages, the names of its buttons, and the
// pages of its own; its data module reads.
class TInquiryScreen : public TfrmVeltMain {
    Q_OBJECT
public:
    ~TInquiryScreen() override;

    // The first activation (once): the screen's text table applied, then `activated`.
    void FormActivate();

    // How a mail address or a file is handed to the desktop (a test records it).
    std::function<bool(const QUrl&)> openUrl;

    QTabWidget* PageControl1 = nullptr;
    QPlainTextEdit* IntlStrings1 = nullptr;

protected:
    // The page around the controls: the margins of the client and supplier inquiries, of any
    // window page (`addWindowPage`), or the style's own (the inventory inquiry's).
    enum class Margins { Inquiry, Window, Style };
    // `code` is the command code, which names the text table and the help page.
    TInquiryScreen(const QString& code, const char* objectName, const char* title, QWidget* parent,
                   Margins margins = Margins::Window);

    const QString& code() const { return m_code; }
    QWidget* central() const { return m_central; }
    // The page column: the screen's rows above the page control, the button row under it.
    QVBoxLayout* page() const { return m_page; }

    // The page control (`PageControl1`, under the object name of the screen's text table) and
    // its tabs, in order, added to the page with the room it has to spare. Returns the control.
    // A tab's sheet is made empty for the screen to write on, or is `page`, a page the screen
    // wrote whole (without a parent) before it; `sheet` is given it either way.
    struct Tab {
        QWidget*& sheet;
        const char* name;
        const char* caption;
        QWidget* page = nullptr;
    };
    QTabWidget* addTabs(std::initializer_list<Tab> tabs, const char* name = "PageControl1");

    // The message memo (`IntlStrings1`) with its lines in English (the text table translates
    // them), and one of its lines.
    void setMessages(const QString& lines);
    QString message(int line) const;

    // The button row at the foot of the page: `left` (a run of the screen's own: "E-Mail to",
    // a year and its buttons) at the left, then `right` (a run of its own right of the room:
    // "Reprint") and Help and Exit (Exit first with `exitFirst`) under the object names of the
    // screen's text table. `buttons`: Qt's own width, the buttons of a screen's button row
    // (`namedButton`), or those of a procedure's bar (`barButton`: going to them skips the exit
    // checks of a field).
    enum class Buttons { Qt, Named, Bar };
    // A run of controls: one, or several in braces.
    struct Run {
        Run() = default;
        Run(QWidget* widget) {
            if (widget)
                widgets << widget;
        }
        Run(std::initializer_list<QWidget*> list) : widgets(list) {}
        QList<QWidget*> widgets;
    };
    struct ButtonRow {
        const char* help = "HelpBtn";
        const char* exit = "ExitBtn";
        Run left{};
        Run right{};
        Buttons buttons = Buttons::Qt;
        bool exitFirst = false;
    };
    // Returns Help and Exit.
    std::pair<QPushButton*, QPushButton*> addButtonRow(const ButtonRow& row);

    // Hooks: `activated` runs once, the text table applied (the data opened, the lists filled,
    // the first search); `helpPage` names the help page (`<code>_frm` unless said).
    virtual void activated() {}
    virtual QString helpPage() const;

    // The rows of a read-only grid: one row of texts per record, the `right` columns aligned
    // right; the first row made current when `selectFirst` and there is one.
    template <class Rows, class Cells>
    static void showRows(QTableWidget* grid, const Rows& rows, Cells cells,
                         std::initializer_list<int> right = {}, bool selectFirst = false) {
        setRowCount(grid, int(std::size(rows)));
        int r = 0;
        for (const auto& row : rows)
            setRow(grid, r++, cells(row), right);
        if (selectFirst && r > 0)
            selectFirstRow(grid);
    }
    static void setRowCount(QTableWidget* grid, int rows);
    // One row's cells from `firstColumn` on (`right` counts the grid's columns).
    static void setRow(QTableWidget* grid, int row, const QStringList& cells,
                       std::initializer_list<int> right = {}, int firstColumn = 0);
    static void selectFirstRow(QTableWidget* grid);
    // The years of a statistics choice: `current` (the current year's text), then the closed
    // years of `list`, most recent first; the current year chosen. Returns the closed years.
    static QList<int> fillYears(QComboBox* years, ledger::YearList list, const QString& current);
    // A date of a grid or a box: empty when there is none.
    static QString dateText(const QDate& date);

    // The mail log of a page: its list (`grid`, already made, double click opening the
    // attachment) and under it the text of the current mail (`memo`, read-only); `text` gives a
    // row's text; `attachment` writes a row's attachment into the folder it is given (the
    // screen's own) and returns its path (empty when it writes none).
    struct MailLog {
        QTableWidget* grid = nullptr;
        QPlainTextEdit* memo = nullptr;
        std::function<QString(int)> text;
        std::function<QString(int, const QString&)> attachment;
    };
    void addMailLog(QVBoxLayout* layout, MailLog log);
    // The mails of the log shown, the first one current with its text under the list.
    template <class Rows, class Cells> void showMailLog(const Rows& rows, Cells cells) {
        showRows(m_mail.grid, rows, cells);
        mailLogShown();
    }
    // The attachment of a row of the mail log opened (what a double click does).
    void openAttachment(int row);
    // A new mail to `address` in the desktop's mail program; nothing when it is empty.
    void mailTo(const QString& address);

private:
    QString m_code;
    QWidget* m_central;
    QVBoxLayout* m_page;
    void mailLogShown();

    MailLog m_mail;
    std::unique_ptr<QTemporaryDir> m_attachments; // opened attachments, removed with the screen
};

} // namespace orvel
