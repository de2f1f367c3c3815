/*
 * Builds the common frame of the read-only inquiry windows: a central column, a tab control, a
 * button row, filled grids and a mail list with its text. The helpers append to the page column in
 * the order they are called, so the tabs must be added before the button row to stand above it.
 * Messages can be read only after setMessages, and the mail functions need addMailLog first. The
 * first activation translates the controls made so far and then hands over to the activated hook.
 * Attachments and mail addresses both leave through openUrl.
 */
#include "forms/inquiryscreen.h"

#include "forms/actionmap.h"
#include "forms/exceptionlog.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "foundation/yearlists.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace orvel {

TInquiryScreen::TInquiryScreen(const QString& code, const char* objectName, const char* title,
                               QWidget* parent, Margins margins)
    : TfrmVeltMain(parent), m_code(code) {
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(QString::fromUtf8(title));
    openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (margins == Margins::Window) {
        const WindowPage window = addWindowPage(this);
        m_central = window.central;
        m_page = window.column;
    } else {
        m_central = new QWidget(this);
        setCentralWidget(m_central);
        m_page = new QVBoxLayout(m_central);
        // With Margins::Style nothing is set, so the layout keeps the margins of the widget style.
        if (margins == Margins::Inquiry)
            m_page->setContentsMargins(10, 10, 10, 8);
    }
}

TInquiryScreen::~TInquiryScreen() = default;

void TInquiryScreen::FormActivate() {
    if (!firstActivation())
        return;
    // Outside a session there is no languages database: the screen keeps the texts it was
    // made with.
    if (!MainLink.connection.isEmpty())
        TranslateForm(this, m_code + MainLink.LangStr);
    // Runs after the translation, so controls a screen makes in this hook are not covered by that
    // pass.
    activated();
}

QString TInquiryScreen::helpPage() const {
    return m_code + QStringLiteral("_frm");
}

QTabWidget* TInquiryScreen::addTabs(std::initializer_list<Tab> tabs, const char* name) {
    PageControl1 = withObjectName(new QTabWidget(m_central), name);
    for (const Tab& tab : tabs) {
        // The sheet member is a reference to the screen's own pointer, so this assignment fills it
        // although the tab is const. A ready page gets its parent when addTab takes it.
        tab.sheet = withObjectName(tab.page ? tab.page : new QWidget(PageControl1), tab.name);
        PageControl1->addTab(tab.sheet, QString::fromUtf8(tab.caption));
    }
    m_page->addWidget(PageControl1, 1);
    return PageControl1;
}

void TInquiryScreen::setMessages(const QString& lines) {
    IntlStrings1 = messageMemo(this, lines);
}

QString TInquiryScreen::message(int line) const {
    // A line number outside the memo gives an empty string instead of failing.
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

std::pair<QPushButton*, QPushButton*> TInquiryScreen::addButtonRow(const ButtonRow& row) {
    const auto button = [&](const char* name, const char* text) {
        switch (row.buttons) {
        case Buttons::Named:
            return namedButton(name, text);
        case Buttons::Bar:
            return barButton(m_central, name, text, 13);
        case Buttons::Qt:
            break;
        }
        return withObjectName(new QPushButton(QString::fromLatin1(text), m_central), name);
    };
    // Help and Exit made in the order they stand, which is their tab order.
    QPushButton *help = nullptr, *exit = nullptr;
    if (row.exitFirst)
        exit = button(row.exit, "Exit");
    help = button(row.help, "Help");
    if (!row.exitFirst)
        exit = button(row.exit, "Exit");
    auto* bar = new QHBoxLayout;
    for (QWidget* w : row.left.widgets)
        bar->addWidget(w);
    bar->addStretch();
    // The run on the right stands before the pair: left, gap, right, Help, Exit. The returned pair
    // is Help then Exit even when Exit stands first.
    for (QWidget* w : row.right.widgets + (row.exitFirst ? QList<QWidget*>{exit, help}
                                                         : QList<QWidget*>{help, exit}))
        bar->addWidget(w);
    m_page->addLayout(bar);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(helpPage()); });
    // The button triggers the same action as the help key, so both open the page that helpPage
    // names.
    connect(help, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    return {help, exit};
}

void TInquiryScreen::setRowCount(QTableWidget* grid, int rows) {
    grid->setRowCount(rows);
}

// The column in `right` is the grid's, not the position in `cells`: three cells from column 2 fill
// columns 2, 3 and 4, and a `right` of {4} aligns the third. The row must already exist, which is
// why showRows sets the row count first.
void TInquiryScreen::setRow(QTableWidget* grid, int row, const QStringList& cells,
                            std::initializer_list<int> right, int firstColumn) {
    for (int c = firstColumn; c < firstColumn + cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c - firstColumn]);
        if (std::find(right.begin(), right.end(), c) != right.end())
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(row, c, item);
    }
}

void TInquiryScreen::selectFirstRow(QTableWidget* grid) {
    grid->setCurrentCell(0, 0);
}

QList<int> TInquiryScreen::fillYears(QComboBox* years, ledger::YearList list,
                                     const QString& current) {
    const QList<int> found = ledger::readYearList(companyFolder(MainLink.drive, ModuleLink.comp),
                                                  list, MainLink.language);
    // Signals are not blocked here, so a handler on the current index can run while the list is
    // being refilled.
    years->clear();
    years->addItems(ledger::yearChoices(current, found));
    years->setCurrentIndex(0);
    return found;
}

QString TInquiryScreen::dateText(const QDate& date) {
    return date.isValid() ? formatDate(date) : QString();
}

void TInquiryScreen::addMailLog(QVBoxLayout* layout, MailLog log) {
    m_mail = std::move(log);
    m_mail.memo->setReadOnly(true);
    layout->addWidget(m_mail.grid, 2);
    layout->addWidget(m_mail.memo, 1);
    connect(m_mail.grid, &QTableWidget::cellDoubleClicked, this,
            [this](int row) { runGuarded([&] { openAttachment(row); }); });
    // The row is -1 when no cell is current; the memo is then emptied, and the text function sees
    // only rows that exist.
    connect(m_mail.grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        m_mail.memo->setPlainText(row >= 0 && row < m_mail.grid->rowCount() ? m_mail.text(row)
                                                                            : QString());
    });
}

void TInquiryScreen::mailLogShown() {
    // The text is set by hand because selecting row 0 sends no signal when it is already current
    // after a refill. Blocking the grid keeps the text from being fetched twice when a signal
    // would come.
    const QSignalBlocker block(m_mail.grid);
    const bool any = m_mail.grid->rowCount() > 0;
    m_mail.memo->setPlainText(any ? m_mail.text(0) : QString());
    if (any)
        selectFirstRow(m_mail.grid);
}

void TInquiryScreen::openAttachment(int row) {
    if (row < 0 || row >= m_mail.grid->rowCount())
        return;
    // The folder is made at the first opening and kept in the screen, because the desktop's
    // program reads the file after this method has returned. If the folder cannot be made, the
    // path stays empty and nothing is opened.
    if (!m_attachments)
        m_attachments = std::make_unique<QTemporaryDir>();
    const QString path =
        m_attachments->isValid() ? m_mail.attachment(row, m_attachments->path()) : QString();
    if (!path.isEmpty())
        openUrl(QUrl::fromLocalFile(path));
}

void TInquiryScreen::mailTo(const QString& address) {
    if (!address.trimmed().isEmpty())
        openUrl(mailtoUrl(address.trimmed()));
}

} // namespace orvel
