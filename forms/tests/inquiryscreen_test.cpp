#include "forms/inquiryscreen.h"
#include "forms/searchrow.h"
#include "forms/tests/formstestutil.h"

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

struct Mail {
    QString address, text, attachment;
};

// A small inquiry: a list of mails and their log, a run of its own at the left of the button
// row, notes of its activations and of what it would open.
class MailInquiry : public TInquiryScreen {
public:
    MailInquiry() : TInquiryScreen(QStringLiteral("zz"), "Tzz_frm", "Display of mails", nullptr) {
        addTabs({{TabSheet1, "TabSheet1", "List"}, {TabSheet2, "TabSheet2", "Mail"}});
        dbgEmail = inquiryGrid("dbgEmail", {QStringLiteral("Address")}, TabSheet2);
        addMailLog(new QVBoxLayout(TabSheet2),
                   {.grid = dbgEmail,
                    .memo = new QPlainTextEdit(TabSheet2),
                    .text = [this](int row) { return mails[std::size_t(row)].text; },
                    .attachment =
                        [this](int row, const QString& folder) {
                            const QString& name = mails[std::size_t(row)].attachment;
                            if (name.isEmpty())
                                return QString();
                            QFile f(QDir(folder).filePath(name));
                            if (f.open(QIODevice::WriteOnly))
                                f.write("%PDF");
                            return f.fileName();
                        }});
        setMessages(QStringLiteral("First line\nSecond line"));
        MailTo = new QPushButton(QStringLiteral("E-Mail to"), central());
        std::tie(Help, Exit) =
            addButtonRow({.help = "Help_btn", .exit = "Exit_btn", .left = MailTo});
        openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    void show(std::vector<Mail> rows) {
        mails = std::move(rows);
        showMailLog(mails, [](const Mail& m) { return QStringList{m.address}; });
    }
    using TInquiryScreen::mailTo;
    using TInquiryScreen::message;
    using TInquiryScreen::openAttachment;

    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr;
    QTableWidget* dbgEmail;
    QPushButton *MailTo, *Help = nullptr, *Exit = nullptr;
    std::vector<Mail> mails;
    QList<QUrl> opened;
    int activations = 0;

protected:
    void activated() override { ++activations; }
};

} // namespace

TEST(InquiryScreen, DeclaredTabsMessagesAndButtonsOneActivation) {
    MailInquiry screen;
    EXPECT_EQ(screen.objectName(), "Tzz_frm");
    EXPECT_EQ(screen.windowTitle(), "Display of mails");
    ASSERT_EQ(screen.PageControl1->count(), 2);
    EXPECT_EQ(screen.PageControl1->widget(1), screen.TabSheet2);
    EXPECT_EQ(screen.TabSheet2->objectName(), "TabSheet2");
    EXPECT_EQ(screen.PageControl1->tabText(1), "Mail");
    EXPECT_EQ(screen.message(1), "Second line");
    EXPECT_EQ(screen.IntlStrings1->objectName(), "IntlStrings1");
    EXPECT_TRUE(screen.IntlStrings1->isHidden());
    EXPECT_EQ(screen.Help->objectName(), "Help_btn");
    EXPECT_EQ(screen.Exit->objectName(), "Exit_btn");
    screen.FormActivate();
    screen.FormActivate();
    EXPECT_EQ(screen.activations, 1);
}

TEST(InquiryScreen, TheMailLogShowsTheCurrentMailAndOpensItsAttachment) {
    MailInquiry screen;
    screen.show(
        {{"ann@example.com", "Your statement", "stmt.pdf"}, {"bob@example.com", "Your order", ""}});
    // The first mail is current, its text under the list.
    EXPECT_EQ(screen.dbgEmail->currentRow(), 0);
    EXPECT_EQ(screen.dbgEmail->item(1, 0)->text(), "bob@example.com");
    QPlainTextEdit* memo = screen.TabSheet2->findChild<QPlainTextEdit*>();
    EXPECT_EQ(memo->toPlainText(), "Your statement");
    EXPECT_TRUE(memo->isReadOnly());
    screen.dbgEmail->setCurrentCell(1, 0);
    EXPECT_EQ(memo->toPlainText(), "Your order");

    // A mail without an attachment opens nothing; the attachment opens from the screen's own
    // folder, the same folder each time.
    screen.openAttachment(1);
    screen.openAttachment(-1);
    screen.openAttachment(2);
    EXPECT_TRUE(screen.opened.isEmpty());
    screen.openAttachment(0);
    screen.openAttachment(0);
    ASSERT_EQ(screen.opened.size(), 2);
    EXPECT_EQ(screen.opened[0], screen.opened[1]);
    EXPECT_TRUE(screen.opened[0].toLocalFile().endsWith("/stmt.pdf"));
    EXPECT_TRUE(QFile::exists(screen.opened[0].toLocalFile()));

    // An empty log: no text under it.
    screen.show({});
    EXPECT_EQ(screen.dbgEmail->rowCount(), 0);
    EXPECT_TRUE(memo->toPlainText().isEmpty());
}

TEST(InquiryScreen, AMailToAnEmptyAddressOpensNothing) {
    MailInquiry screen;
    screen.mailTo(QStringLiteral("  "));
    EXPECT_TRUE(screen.opened.isEmpty());
    screen.mailTo(QStringLiteral(" ann@example.com "));
    ASSERT_EQ(screen.opened.size(), 1);
    EXPECT_EQ(screen.opened[0].scheme(), "mailto");
    EXPECT_TRUE(screen.opened[0].toString().contains("ann@example.com"));
}

namespace {

// An inquiry of the other layout: the style's margins, a page written whole before its tab,
// a page control under another name, a run of several controls at the left and the buttons of
// a procedure's bar.
class StatisticsInquiry : public TInquiryScreen {
public:
    StatisticsInquiry()
        : TInquiryScreen(QStringLiteral("zz"), "Tzz_frm", "Display of figures", nullptr,
                         Margins::Style) {
        auto* written = new QWidget;
        (new QVBoxLayout(written))->addWidget(new QPushButton(QStringLiteral("Inside")));
        Pages = addTabs({{Written, "TabSheet1", "Written", written}, {Empty, "TabSheet2", "Empty"}},
                        "PageControl2");
        Year = new QPushButton(QStringLiteral("Year"), central());
        Details = new QPushButton(QStringLiteral("Details"), central());
        std::tie(Help, Exit) = addButtonRow({.left = {Year, Details}, .buttons = Buttons::Bar});
    }
    using TInquiryScreen::page;

    QWidget *Written, *Empty; // given by addTabs
    QTabWidget* Pages;
    QPushButton *Year, *Details, *Help, *Exit;
};

} // namespace

TEST(InquiryScreen, StyleMarginsWrittenPagesANamedControlAndABarOfButtons) {
    StatisticsInquiry screen;
    EXPECT_EQ(screen.Pages, screen.PageControl1);
    EXPECT_EQ(screen.Pages->objectName(), "PageControl2");
    EXPECT_EQ(screen.Pages->widget(0), screen.Written);
    EXPECT_EQ(screen.Written->objectName(), "TabSheet1");
    EXPECT_EQ(screen.Written->findChild<QPushButton*>()->text(), "Inside");
    ASSERT_NE(screen.Empty, nullptr);
    EXPECT_EQ(screen.Pages->widget(1), screen.Empty);
    EXPECT_EQ(screen.Pages->tabText(1), "Empty");
    QWidget window;
    auto* inner = new QWidget(&window); // the style's margins of a layout inside a window
    EXPECT_EQ(screen.page()->contentsMargins(), (new QVBoxLayout(inner))->contentsMargins());

    // The row: the screen's run, the room between, Help and Exit of a procedure's bar.
    auto* row = qobject_cast<QBoxLayout*>(screen.page()->itemAt(1)->layout());
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->count(), 5);
    EXPECT_EQ(row->itemAt(0)->widget(), screen.Year);
    EXPECT_EQ(row->itemAt(1)->widget(), screen.Details);
    EXPECT_NE(row->itemAt(2)->spacerItem(), nullptr);
    EXPECT_EQ(row->itemAt(3)->widget(), screen.Help);
    EXPECT_EQ(row->itemAt(4)->widget(), screen.Exit);
    EXPECT_EQ(screen.Help->objectName(), "HelpBtn");
    EXPECT_EQ(screen.Exit->minimumWidth(), 80);
    EXPECT_EQ(screen.Exit->property("tag").toInt(), 13); // going to it skips the exit checks
}
