// A bookkeeper's days on a fresh installation, through the program's own start-up and the real
// windows: every value is typed or clicked on the controls a user uses, the focus moves as Qt
// moves it, and what the program made is read back (the database, the printed PDF text, the
// ledger's invariants). Each scenario is a list of steps; each kind of step is one helper of
// the fixture, so that another day is written with the same words.
#include "app/startup.h"
#include "desktop/desktopview.h"
#include "forms/dateedit.h"
#include "forms/databinding.h"
#include "forms/dbcontrols.h"
#include "foundation/dates.h"
#include "foundation/connection.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa05_frm.h"
#include "invoicing/fa13_frm.h"
#include "invoicing/fa14_frm.h"
#include "inventory/iv01_frm.h"
#include "layouts/iv11_frm.h"
#include "payables/ap01_frm.h"
#include "payables/ap04_frm.h"
#include "payables/ap09_frm.h"
#include "purchasing/cf01_frm.h"
#include "purchasing/cf02_frm.h"
#include "platform/messages.h"
#include "receivables/ar01_frm.h"
#include "receivables/ar02_frm.h"
#include "receivables/ar06_frm.h"
#include "reportwriter/gl18_frm.h"
#include "reportwriter/gl19_frm.h"
#include "shell/launcher.h"
#include "shell/mainwindow.h"
#include "shell/modal.h"
#include "shell/screenregistry.h"
#include "system/firstrunsetup.h"
#include "system/mcomp_copy_frm.h"
#include "system/mcomp_frm.h"
#include "system/ut02_frm.h"
#include "app/tests/desktoptree.h"
#include "app/tests/realprogram.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/printjobs.h"
#include "testsupport/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QStandardPaths>
#include <QLineEdit>
#include <QScreen>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

using test::letEventsRun;

class Bookkeeper : public ::testing::Test {
protected:
    void SetUp() override {
        setUrlOpener([](const QUrl&) { return true; });
    }
    void TearDown() override {
        test::stopTheProgram();
        setAccountPickList({});
        setUrlOpener({});
    }

    // ---- Steps --------------------------------------------------------------------------

    // The program starts on the fresh installation; the first-run setup makes the company of
    // `province`, and the desktop opens.
    void startTheProgramForANewCompany(const QString& name, const QString& province) {
        test::startTheProgramForANewCompany(dialogs, inst.settingsPath(), name, province);
        if (HasFatalFailure())
            return;
        company = std::make_unique<Connection>(inst.companyConnection(1));
    }

    QTreeWidgetItem* treeNodeOf(const char* code) const { return test::treeNodeOf(code); }

    // The command `code` chosen in the desktop's tree by a double click on its node; the
    // window it opens is returned, made active.
    template <typename Screen> Screen* openFromTheTree(const char* code) {
        return test::openFromTheTree<Screen>(code, [this] { return shown(); });
    }

    // A command of the tree that runs its own window loop (the Companies screen): `work` is
    // done on its window from inside that loop, and the windows it opens itself (`answer`)
    // are answered there too; the loop ends when `work` closes the window.
    template <typename Screen>
    void runFromTheTree(const char* code, const std::function<void(Screen*)>& work,
                        const std::function<bool(QWidget*)>& answer = {}) {
        bool worked = false;
        QTimer ticks, answers;
        QObject::connect(&ticks, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* screen = qobject_cast<Screen*>(modal); screen && !worked) {
                // A window `work` opens is answered by a timer of its own (a timer does not
                // fire again while its own handler runs).
                answers.start(50);
                worked = true;
                screen->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
                const QRect free = screen->screen()->availableGeometry();
                EXPECT_TRUE(free.contains(screen->frameGeometry())) << code;
                work(screen);
                if (screen->isVisible())
                    screen->close();
            }
        });
        QObject::connect(&answers, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && !qobject_cast<Screen*>(modal) && answer)
                answer(modal);
        });
        ticks.start(50);
        QTreeWidgetItem* node = treeNodeOf(code);
        ASSERT_TRUE(node) << "no tree node for " << code;
        desktop()->TreeView1->setCurrentItem(node);
        QTest::keyClick(desktop()->TreeView1, Qt::Key_Return);
        ticks.stop();
        answers.stop();
        letEventsRun();
        EXPECT_TRUE(worked) << code << " did not open";
    }

    // The company chosen in the desktop's company box.
    void switchCompany(const QString& name) {
        QComboBox* box = desktop()->MyCompanyComboBox;
        const int index = box->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        box->setCurrentIndex(index);
        emit box->activated(index);
        letEventsRun();
        EXPECT_EQ(MainLink.comp_name, name);
    }

    static void doubleClick(QAbstractItemView* view, const QPoint& at) {
        test::doubleClick(view, at);
    }

    // Clicks a button with the mouse.
    void click(QAbstractButton* button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        letEventsRun();
    }

    // Types a text key by key; a letter outside ASCII comes as the keyboard sends it, a key
    // with its text.
    static void typeText(QWidget* to, const QString& text) {
        for (QChar c : text) {
            if (c.unicode() < 128)
                QTest::keyClick(to, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }

    // Clicks a box, replaces its text by typing, and leaves it with Tab.
    void typeInto(QWidget* box, const QString& text) {
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        typeText(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
        letEventsRun();
    }

    // Types into the cells of the focused grid: "|" is a Tab between cells; Enter ends.
    void typeCells(const QString& cells) {
        const QStringList parts = cells.split(QLatin1Char('|'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            for (QChar c : parts[i]) // each key where the focus is: the cell's editor once open
                typeText(QApplication::focusWidget(), QString(c));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        letEventsRun();
    }

    // The session's language chosen in the desktop's language box.
    void switchLanguage(const QString& language) {
        QComboBox* box = desktop()->MyLanguageComboBox;
        box->setCurrentIndex(box->findText(language));
        emit box->activated(box->currentIndex());
        letEventsRun();
    }

    // The desktop's page shows its command icons.
    void expectDesktopIcons(const char* when) {
        int icons = 0;
        if (TDesktopPage* page = desktop()->model().currentPage())
            for (const auto& icon : page->icons)
                icons += icon->data.kind == 0 ? 1 : 0;
        EXPECT_GE(icons, 10) << "desktop icons " << when;
    }

    void closeWindow(QWidget* window) {
        ASSERT_TRUE(window);
        window->close();
        letEventsRun();
    }

    // A product added on the product screen with its buttons: Add, the codes, the
    // descriptions and accounts typed, Save.
    void addProduct(inventory::Tiv01_frm* iv01, const QString& line, const QString& item,
                    const QString& description, const QString& upc) {
        click(iv01->AddBtn);
        ASSERT_TRUE(iv01->dm().adding()) << "Add did not start a product: " << shown().toStdString();
        typeInto(iv01->DBEdit1, line);
        typeInto(iv01->DBEdit2, item);
        typeInto(iv01->DBEdit3, description);
        typeInto(iv01->DBEdit7, QStringLiteral("4000"));
        typeInto(iv01->DBEdit8, QStringLiteral("5000"));
        typeInto(iv01->DBEdit12, upc);
        click(iv01->SaveBtn);
        EXPECT_FALSE(iv01->dm().editing()) << "not saved: " << shown().toStdString();
    }

    // A salesrep added on the salesrep screen: Add, the code, the name and the commission rate
    // typed, Save.
    void addSalesrep(receivables::Tar02_frm* ar02, const QString& code, const QString& name,
                     const QString& rate) {
        click(ar02->AddBtn);
        typeInto(ar02->DBEdit1, code);
        typeInto(ar02->DBEdit2, name);
        typeInto(ar02->findChild<QWidget*>(QStringLiteral("DBEdit3")), rate);
        click(ar02->SaveBtn);
        EXPECT_FALSE(ar02->dm().editing()) << "not saved: " << shown().toStdString();
    }

    // A client added on the client screen: Add, the code, the name and the postal code
    // typed, Save.
    void addClient(receivables::Tar01_frm* ar01, const QString& code, const QString& name,
                   const QString& postalCode, const QString& salesrep = {}) {
        click(ar01->AddBtn);
        typeInto(ar01->findChild<QWidget*>(QStringLiteral("DBEdit1")), code);
        typeInto(ar01->findChild<QWidget*>(QStringLiteral("DBEdit2")), name);
        typeInto(ar01->DBEdit6, postalCode);
        if (!salesrep.isEmpty())
            typeInto(ar01->findChild<QWidget*>(QStringLiteral("DBEdit12")), salesrep);
        click(ar01->SaveBtn);
        EXPECT_FALSE(ar01->dm().editing()) << "not saved: " << shown().toStdString();
    }

    // A client added on the client screen where the keyboard takes the user: Add, the code,
    // the name and the city typed, Tab through the country to the province list, the
    // province's name typed to choose it, Tab to the postal code, typed, Save.
    void addClientIn(receivables::Tar01_frm* ar01, const QString& code, const QString& name,
                     const QString& city, const QString& province, const QString& postalCode) {
        click(ar01->AddBtn);
        typeInto(ar01->findChild<QWidget*>(QStringLiteral("DBEdit1")), code);
        typeInto(ar01->findChild<QWidget*>(QStringLiteral("DBEdit2")), name);
        typeInto(ar01->findChild<QWidget*>(QStringLiteral("DBEdit5")), city);
        ASSERT_EQ(QApplication::focusWidget(), ar01->cbCountry);
        QTest::keyClick(ar01->cbCountry, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ar01->cbProvince);
        // A user's pause: keys typed to a list within the keyboard interval add to its search.
        QTest::qWait(QApplication::keyboardInputInterval() + 50);
        typeText(ar01->cbProvince, province);
        EXPECT_EQ(ar01->cbProvince->currentText(), province);
        QTest::keyClick(ar01->cbProvince, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ar01->DBEdit6);
        typeInto(ar01->DBEdit6, postalCode);
        click(ar01->SaveBtn);
    }

    // An invoice typed on invoice entry: Invoice, the client, one line typed into the grid
    // ("line|item||ordered|shipped|price"), Accept with the payment window's OK. The text of
    // its first printed copy.
    QString invoice(invoicing::Tfa02_frm* fa02, const QString& client, const QString& line) {
        test::PrintJobs printed;
        click(fa02->SpeedButton1);
        typeInto(fa02->Client_code, client);
        // Into the grid, as Tab from the header takes the user there: its first line starts.
        fa02->DBGrid3->setFocus(Qt::TabFocusReason);
        letEventsRun();
        typeCells(line);
        dialogs.answer([](QDialog& d) {
            auto* payment = qobject_cast<invoicing::Tfa020payment_frm*>(&d);
            EXPECT_TRUE(payment) << d.objectName().toStdString();
            if (!payment)
                return 0;
            payment->Button1->click();
            return payment->result();
        });
        taxNamesShown = {fa02->Label9->text(), fa02->Label10->text()};
        totalShown = fa02->Total->text();
        click(fa02->Accept_btn);
        if (printed.count() < 1) {
            ADD_FAILURE() << "the invoice was not printed: " << shown().toStdString();
            return {};
        }
        return printed.text(0);
    }

    // A printed text holds each of `expected`.
    static void expectPrinted(const QString& printed, const QStringList& expected) {
        for (const QString& e : expected)
            EXPECT_TRUE(printed.contains(e)) << e.toStdString() << "\n" << printed.toStdString();
    }

    // A supplier added on the supplier screen: Add, the code and the name typed, Save.
    void addSupplier(payables::Tap01_frm* ap01, const QString& code, const QString& name) {
        click(ap01->AddBtn);
        typeInto(ap01->DBEdit1, code);
        typeInto(ap01->DBEdit2, name);
        click(ap01->SaveBtn);
        EXPECT_FALSE(ap01->dm().editing()) << "not saved: " << shown().toStdString();
    }

    // A purchase order typed on purchase-order entry: the supplier, its dates (`dated` in
    // each), one line typed into the grid ("line|item||ordered|cost"), Accept. The text of its printed copy.
    QString purchaseOrder(purchasing::Tcf01_frm* cf01, const QString& supplier,
                          const QString& line, const QDate& dated) {
        test::PrintJobs printed;
        typeInto(cf01->Client_code, supplier);
        EXPECT_GE(typeADateIntoEveryDateBox(cf01, dated), 2);
        cf01->DBGrid3->setFocus(Qt::TabFocusReason);
        letEventsRun();
        typeCells(line);
        EXPECT_TRUE(cf01->Print_document_check->isChecked());
        click(cf01->Accept_btn);
        if (printed.count() < 1) {
            ADD_FAILURE() << "the order was not printed: " << shown().toStdString();
            return {};
        }
        return printed.text(0);
    }

    // Goods received on stock receipts entry against order `order`: its number, the packing
    // slip, the whole order received, Accept.
    void receiveOrder(purchasing::Tcf02_frm* cf02, const QString& order, const QString& slip) {
        typeInto(cf02->Order_no, order);
        dialogs.answer([](QDialog& d) {
            auto* receiveBy = qobject_cast<purchasing::Tcf02_frm2*>(&d);
            EXPECT_TRUE(receiveBy) << d.objectName().toStdString();
            if (!receiveBy)
                return 0;
            receiveBy->RadioGroup1->setItemIndex(1); // the complete order
            receiveBy->OKBtn->click();
            return receiveBy->result();
        });
        typeInto(cf02->packing_slip, slip);
        click(cf02->Accept_btn);
        EXPECT_FALSE(cf02->Accept_btn->isEnabled()) << "not received: " << shown().toStdString();
    }

    // The cost layers of a product's stock in store `store`, "quantity@cost" from layer 1.
    QString layersOf(const QString& item, int store = 1) {
        QSqlQuery q = company->exec(
            "SELECT Ivinv_qty1, Ivinv_cost1, Ivinv_qty2, Ivinv_cost2, Ivinv_qty3, Ivinv_cost3, "
            "Ivinv_qty4, Ivinv_cost4, Ivinv_qty5, Ivinv_cost5 FROM ivinv WHERE "
            "Ivinv_item_code = ? AND Ivinv_store = ?",
            {item, store});
        QStringList out;
        if (q.next())
            for (int i = 0; i < 10; i += 2)
                out << QStringLiteral("%1@%2")
                           .arg(q.value(i).toDouble())
                           .arg(Currency::fromVariant(q.value(i + 1)).toString(2));
        return out.join(QLatin1Char(' '));
    }

    // The stock invariant: each stock row's layers hold what its history received minus what
    // it issued.
    ::testing::AssertionResult stockLayersHoldTheirHistory() {
        QSqlQuery s = company->exec("SELECT Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                                    "Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + "
                                    "Ivinv_qty5 FROM ivinv");
        while (s.next()) {
            const double moved =
                company
                    ->scalar("SELECT COALESCE(SUM(Ivtrxd_qty), 0) FROM ivtrxdh WHERE "
                             "Ivtrxd_line_code = ? AND Ivtrxd_item_code = ? AND Ivtrxd_store = ?",
                             {s.value(0), s.value(1), s.value(2)})
                    .toDouble();
            if (std::abs(moved - s.value(3).toDouble()) > 1e-9)
                return ::testing::AssertionFailure()
                       << s.value(1).toString().toStdString() << " layers "
                       << s.value(3).toDouble() << " history " << moved;
        }
        return ::testing::AssertionSuccess();
    }

    // Labels printed on the product labels screen with its Print button through the print
    // dialog: the text of the sheet and the barcodes read from its picture, sorted.
    std::pair<QString, QStringList> printLabels(layouts::Tiv11_frm* iv11) {
        test::PrintJobs printed;
        iv11->PrintDialogBox->setChecked(true);
        click(iv11->PrintBtn);
        if (printed.count() < 1) {
            ADD_FAILURE() << "no labels were printed: " << shown().toStdString();
            return {};
        }
        const QString pdf = printed.files.at(0);
        QProcess picture;
        picture.start(QStringLiteral("pdftoppm"),
                      {"-r", "150", "-png", "-singlefile", pdf, printed.folder.filePath("sheet")});
        picture.waitForFinished(60000);
        QProcess decode;
        decode.start(QStringLiteral("zbarimg"),
                     {"--quiet", "--raw", printed.folder.filePath("sheet.png")});
        decode.waitForFinished(60000);
        QStringList codes = QString::fromLatin1(decode.readAllStandardOutput())
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        codes.sort();
        return {printed.text(0), codes};
    }

    // A cash receipt typed on cash receipts entry: the client, its date, its invoice paid in full by a
    // double click on its row, the reference, Post.
    void receivePayment(receivables::Tar06_frm* ar06, const QString& client,
                        const QString& reference, const QDate& dated) {
        typeInto(ar06->Edit1, client);
        EXPECT_EQ(typeADateIntoEveryDateBox(ar06, dated), 1);
        ASSERT_GE(ar06->DBGrid1->rowCount(), 1) << shown().toStdString();
        QTableWidget* grid = ar06->DBGrid1;
        doubleClick(grid, grid->visualItemRect(grid->item(0, 0)).center());
        EXPECT_EQ(grid->item(0, 4)->text(), grid->item(0, 3)->text())
            << "the double click did not pay the invoice: " << shownRows(grid).join('\n').toStdString();
        typeInto(ar06->Edit2, reference);
        click(ar06->PostBtn);
    }

    // What a grid shows, row by row, its cells joined by "|".
    static QStringList shownRows(QAbstractItemView* grid) {
        QStringList rows;
        QAbstractItemModel* model = grid->model();
        for (int r = 0; model && r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString().trimmed();
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // A report screen's Print button clicked with its print dialog answered: the text
    // printed.
    QString printReport(QAbstractButton* print) {
        test::PrintJobs printed;
        click(print);
        if (printed.count() < 1) {
            ADD_FAILURE() << "nothing was printed: " << shown().toStdString();
            return {};
        }
        return printed.text(0);
    }

    // A date typed into a date box as the user types it, with its separators, after a click
    // into the box; Tab leaves it. The box holds that date.
    void typeDate(QDateEdit* box, const QDate& date) {
        ASSERT_TRUE(box);
        auto* dateBox = qobject_cast<TDateEdit*>(box);
        ASSERT_TRUE(dateBox) << box->objectName().toStdString() << " is no date box";
        QTest::mouseClick(dateBox->lineEdit(), Qt::LeftButton, {},
                          QPoint(4, dateBox->lineEdit()->height() / 2));
        ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString();
        QTest::keyClicks(box, formatDate(date));
        QTest::keyClick(box, Qt::Key_Tab);
        letEventsRun();
        EXPECT_EQ(box->date(), date) << box->objectName().toStdString() << " " << shown().toStdString();
    }

    // A cell of a grid clicked and typed into; Tab leaves it.
    void typeIntoCell(QTableWidget* grid, int row, int column, const QString& text) {
        ASSERT_TRUE(grid->item(row, column)) << row << "," << column;
        const QPoint at = grid->visualItemRect(grid->item(row, column)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(grid->currentRow(), row);
        ASSERT_EQ(grid->currentColumn(), column);
        for (QChar c : text)
            typeText(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        letEventsRun();
    }

    // A page of a window's tabs chosen by a click on its tab.
    void choosePage(QTabWidget* pages, QWidget* page) {
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(pages->indexOf(page)).center());
        letEventsRun();
        EXPECT_EQ(pages->currentWidget(), page) << shown().toStdString();
    }

    // A supplier's invoice typed on purchases entry: the supplier, the invoice number, its
    // date and due date, the amount credited to the payables (first row) and debited to the
    // purchase account (second row), Post.
    void enterPurchase(payables::Tap04_frm* ap04, const QString& supplier, const QString& invoice,
                       const QDate& date, const QDate& due, const QString& amount) {
        typeInto(ap04->Veltranadbedit1, supplier);
        typeInto(ap04->InvoiceNum, invoice);
        typeDate(ap04->TransDate, date);
        typeDate(ap04->TransDueDate, due);
        typeIntoCell(ap04->DBGrid1, 0, 3, amount);
        typeIntoCell(ap04->DBGrid1, 1, 2, amount);
        EXPECT_EQ(ap04->TotalDBEdit->text(), ap04->TotalCDEdit->text());
        click(ap04->Buttonsave);
        EXPECT_TRUE(ap04->Veltranadbedit1->text().isEmpty()) << "not posted: " << shown().toStdString();
    }

    // A cheque run on cheque printing: a new list of what is due up to `dueUpTo` made and its
    // list printed, then the cheques of the first bank printed and posted. The printed texts:
    // the list, then the cheques.
    QStringList chequeRun(payables::Tap09_frm* ap09, const QDate& dueUpTo) {
        test::PrintJobs printed;
        if (!ap09->Create_New_List0->isChecked())
            click(ap09->Create_New_List0);
        typeDate(ap09->Due_before, dueUpTo);
        click(ap09->Button1); // print the list
        choosePage(ap09->PageControl1, ap09->TabSheet3);
        ap09->ComboBox3->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(ap09->ComboBox3, Qt::Key_Down);
        letEventsRun();
        dialogs.answer([](QDialog& d) {
            EXPECT_EQ(d.objectName(), "Update_dlg"); // End of printing: post
            return int(QDialog::Accepted);
        });
        click(ap09->btnPRINT);
        return printed.texts();
    }

    // Every date box of `window` a user can type in, of each kind: the date boxes, and the
    // edits of date fields (masked by the date format): `date` typed into each after a click,
    // with its separators; each then shows that date. The number of boxes typed into.
    int typeADateIntoEveryDateBox(QWidget* window, const QDate& date) {
        int typed = 0;
        for (TDateEdit* box : window->findChildren<TDateEdit*>())
            if (box->isVisible() && box->isEnabled()) {
                if (box->hasFocus()) // a click into it would put the caret in its date
                    QTest::keyClick(box, Qt::Key_Tab);
                typeDate(box, date);
                ++typed;
            }
        const QString text = formatDate(date);
        for (TVeltranaDBEdit* edit : window->findChildren<TVeltranaDBEdit*>()) {
            if (!edit->DataSource() || !edit->isEnabled() || edit->isReadOnly() ||
                edit->DataSource()->value(edit->DataField()).metaType().id() != QMetaType::QDate)
                continue;
            for (QTabWidget* pages : window->findChildren<QTabWidget*>()) // its page shown
                for (int i = 0; i < pages->count(); ++i)
                    if (pages->widget(i)->isAncestorOf(edit) && pages->currentIndex() != i)
                        choosePage(pages, pages->widget(i));
            typeInto(edit, text);
            EXPECT_EQ(edit->text(), text) << edit->objectName().toStdString() << " "
                                          << shown().toStdString();
            ++typed;
        }
        return typed;
    }

    // A report defined on the report writer's maintenance: Add, its number, description and
    // first title line typed, each field of `fields` chosen in the catalogue by a double click
    // (no total), Save.
    void defineReport(reportwriter::Tgl18_frm* gl18, const QString& number, const QString& title,
                      const QStringList& fields) {
        click(gl18->AddBtn);
        typeInto(gl18->Edit_account, number);
        typeInto(gl18->Edit_desc, title);
        typeInto(gl18->DBEdit1, title); // the first title line printed
        for (const QString& field : fields) {
            int row = -1;
            const auto& catalogue = gl18->dm().catalogue();
            for (qsizetype i = 0; i < catalogue.size(); ++i)
                if (catalogue[i].name == field)
                    row = int(i);
            ASSERT_GE(row, 0) << field.toStdString() << " is not in the catalogue";
            QTableView* grid = gl18->DBGrid1;
            grid->scrollTo(grid->model()->index(row, 0));
            messages->reply(QMessageBox::No); // a total for the column, if asked
            doubleClick(grid, grid->visualRect(grid->model()->index(row, 0)).center());
        }
        click(gl18->SaveBtn);
        EXPECT_FALSE(gl18->dm().editing()) << "not saved: " << shown().toStdString();
    }

    // A report of the report writer printed: its row of the list clicked, Print. The text.
    QString runReport(reportwriter::Tgl19_frm* gl19, const QString& title) {
        QTableWidget* list = gl19->DBGrid1;
        const QList<QTableWidgetItem*> found = list->findItems(title, Qt::MatchExactly);
        if (found.isEmpty()) {
            ADD_FAILURE() << title.toStdString() << " is not listed";
            return {};
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.first()).center());
        letEventsRun();
        gl19->PrintDialogBox->setChecked(true);
        return printReport(gl19->PrintBtn);
    }

    // A choice of a radio group clicked, on the page of the window's tabs that holds it.
    void chooseRadio(QWidget* window, TRadioGroup* group, const QString& choice) {
        for (QTabWidget* pages : window->findChildren<QTabWidget*>())
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(group) && pages->currentIndex() != i)
                    choosePage(pages, pages->widget(i));
        for (QRadioButton* button : group->findChildren<QRadioButton*>())
            if (button->text() == choice) {
                ASSERT_TRUE(button->isEnabled()) << choice.toStdString();
                // On its round mark: a wide button takes a click on its mark or its text only.
                QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
                letEventsRun();
                EXPECT_TRUE(button->isChecked()) << choice.toStdString();
                return;
            }
        ADD_FAILURE() << choice.toStdString() << " is no choice of " << group->objectName().toStdString();
    }

    // What a query of the company reads, as text.
    QString stored(const QString& sql) {
        return company->scalar(sql).toString().trimmed();
    }
    QString storedAmount(const QString& sql) {
        return Currency::fromVariant(company->scalar(sql)).toString(2);
    }
    // Every message shown since the last look, for a failure's note.
    QString shown() {
        const QString all = messages->texts().join(QLatin1Char('|'));
        messages->clear();
        return all;
    }

    Launcher* launcher() const { return test::orvelLauncher(); }
    TDesktopView* desktop() const { return orvelDesktop(); }

    test::Installation inst{1};
    ScriptedMessagesGuard messages;
    ScriptedDialogsGuard dialogs;
    std::unique_ptr<Connection> company;
    QStringList taxNamesShown; // the tax names and total of the last invoice before Accept
    QString totalShown;
};

// ---- Scenarios ----------------------------------------------------------------------------

// An Ontario hardware store's first day: two products added with the buttons of the product
// screen, a client, an invoice typed and printed with Ontario's tax names; the ledger
// balances; the desktop keeps its icons through a switch to French and back.
TEST_F(Bookkeeper, AnOntarioHardwareStoresFirstDay) {
    startTheProgramForANewCompany(QStringLiteral("Ontario Hardware Ltd"),
                                  QStringLiteral("Ontario"));
    expectDesktopIcons("after the setup");

    // Two products, the second added right after the first with the Add button.
    auto* iv01 = openFromTheTree<inventory::Tiv01_frm>("iv01");
    ASSERT_TRUE(iv01);
    addProduct(iv01, "HW", "HAM16", "Claw hammer 16 oz", "0012345678905");
    addProduct(iv01, "HW", "SAW20", "Hand saw 20 in", "4006381333931");
    EXPECT_EQ(shown(), QString());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ivprod"), "2");
    EXPECT_EQ(stored("SELECT Ivprod_desc_1 FROM ivprod WHERE Ivprod_item_code = 'SAW20'"),
              "Hand saw 20 in");
    closeWindow(iv01);

    // A client in Ontario: the company's territory is proposed.
    auto* ar01 = openFromTheTree<receivables::Tar01_frm>("ar01");
    ASSERT_TRUE(ar01);
    addClient(ar01, "BREN", "Brennan Construction", "K1A 0B1");
    EXPECT_EQ(stored("SELECT Cli_name FROM cli WHERE Cli_code = 'BREN'"), "Brennan Construction");
    EXPECT_EQ(stored("SELECT Cli_terr FROM cli WHERE Cli_code = 'BREN'"), "ON");
    closeWindow(ar01);

    // An invoice of two hammers at 25.00: HST 13 % of 50.00, printed under the name HST.
    auto* fa02 = openFromTheTree<invoicing::Tfa02_frm>("fa02");
    ASSERT_TRUE(fa02);
    const QString printed = invoice(fa02, "BREN", "HW|HAM16||2|2|25");
    EXPECT_EQ(taxNamesShown.value(0), "HST");
    EXPECT_EQ(totalShown, "$56.50");
    EXPECT_EQ(storedAmount("SELECT Fahdr_tax1 FROM fahdr"), "6.50");
    EXPECT_EQ(storedAmount("SELECT Fahdr_g_total FROM fahdr"), "56.50");
    expectPrinted(printed, {"Brennan Construction", "Claw hammer 16 oz", "HST", "6.50", "56.50"});
    EXPECT_FALSE(printed.contains("GST")) << printed.toStdString();
    EXPECT_TRUE(test::checkLedgerInvariants(*company));
    closeWindow(fa02);

    // The desktop in French and back.
    switchLanguage(QString::fromUtf8("Français"));
    expectDesktopIcons("in French");
    switchLanguage(QStringLiteral("English"));
    expectDesktopIcons("back in English");
}

// A Québec company's first sale: a product, a client in Montréal, an invoice of 100.00 with GST
// and QST on the price alone, printed under those names; the ledger balances.
TEST_F(Bookkeeper, AQuebecCompanysFirstSale) {
    startTheProgramForANewCompany(QString::fromUtf8("Quincaillerie Saint-Roch"),
                                  QString::fromUtf8("Québec"));
    auto* iv01 = openFromTheTree<inventory::Tiv01_frm>("iv01");
    ASSERT_TRUE(iv01);
    addProduct(iv01, "QC", "PEL", "Pelle ronde", "0012345678905");
    closeWindow(iv01);
    auto* ar01 = openFromTheTree<receivables::Tar01_frm>("ar01");
    ASSERT_TRUE(ar01);
    addClient(ar01, "CAFE", QString::fromUtf8("Café du Coin"), "H2X 1Y4");
    EXPECT_EQ(stored("SELECT Cli_terr FROM cli WHERE Cli_code = 'CAFE'"), "QC");
    closeWindow(ar01);

    auto* fa02 = openFromTheTree<invoicing::Tfa02_frm>("fa02");
    ASSERT_TRUE(fa02);
    const QString printed = invoice(fa02, "CAFE", "QC|PEL||1|1|100");
    EXPECT_EQ(taxNamesShown, (QStringList{"GST", "QST"}));
    EXPECT_EQ(totalShown, "$114.98");
    EXPECT_EQ(storedAmount("SELECT Fahdr_tax2 FROM fahdr"), "9.98");
    expectPrinted(printed, {"GST", "QST", "5.00", "9.98", "114.98"});
    EXPECT_FALSE(printed.contains("PST")) << printed.toStdString();
    EXPECT_TRUE(test::checkLedgerInvariants(*company));
    closeWindow(fa02);
}

// A client's province chosen from the list by keys in each language: the French session
// shows the French names and stores the English ones the tax and postal code rules know, the
// rows are those an English session stores, and the English session shows them in English.
TEST_F(Bookkeeper, ClientsInOtherProvincesAreChosenFromTheListInEitherLanguage) {
    startTheProgramForANewCompany(QStringLiteral("Ontario Hardware Ltd"),
                                  QStringLiteral("Ontario"));
    auto* ar01 = openFromTheTree<receivables::Tar01_frm>("ar01");
    ASSERT_TRUE(ar01);
    addClientIn(ar01, "QCEN", "Ferronnerie Nord", QString::fromUtf8("Montréal"),
                QString::fromUtf8("Québec"), "H2X 1Y4");
    EXPECT_FALSE(ar01->dm().editing()) << "not saved: " << shown().toStdString();
    closeWindow(ar01);

    switchLanguage(QString::fromUtf8("Français"));
    ar01 = openFromTheTree<receivables::Tar01_frm>("ar01");
    ASSERT_TRUE(ar01);
    // A postal code of another province is refused in the session's words.
    addClientIn(ar01, "FRQC", QString::fromUtf8("Dépanneur Saint-Roch"), QString::fromUtf8("Québec"),
                QString::fromUtf8("Québec"), "K1A 0B1");
    EXPECT_TRUE(ar01->dm().editing());
    EXPECT_EQ(shown(), QString::fromUtf8("Le code postal pour Québec doit débuter par G ou H ou J"));
    typeInto(ar01->DBEdit6, "G1K 3A1");
    click(ar01->SaveBtn);
    EXPECT_FALSE(ar01->dm().editing()) << "not saved: " << shown().toStdString();
    addClientIn(ar01, "VAN", "Coastal Builders", "Vancouver",
                QString::fromUtf8("Colombie-Britannique"), "K1A 0B1");
    EXPECT_EQ(shown(), QString::fromUtf8("Le code postal pour Colombie-Britannique doit débuter par V"));
    typeInto(ar01->DBEdit6, "V6B 1A1");
    click(ar01->SaveBtn);
    EXPECT_FALSE(ar01->dm().editing()) << "not saved: " << shown().toStdString();
    closeWindow(ar01);
    const QString place = "SELECT Cli_country || '/' || Cli_prov FROM cli WHERE Cli_code = ";
    EXPECT_EQ(stored(place + "'QCEN'"), QString::fromUtf8("Canada/Québec"));
    EXPECT_EQ(stored(place + "'FRQC'"), stored(place + "'QCEN'"));
    EXPECT_EQ(stored(place + "'VAN'"), "Canada/British Columbia");

    // In English the clients show as stored (the first by code shows first).
    switchLanguage(QStringLiteral("English"));
    ar01 = openFromTheTree<receivables::Tar01_frm>("ar01");
    ASSERT_TRUE(ar01);
    EXPECT_EQ(ar01->findChild<TVeltranaDBEdit*>(QStringLiteral("DBEdit1"))->Text().trimmed(),
              "FRQC");
    EXPECT_EQ(ar01->cbCountry->currentText(), "Canada");
    EXPECT_EQ(ar01->cbProvince->currentText(), QString::fromUtf8("Québec"));
    EXPECT_EQ(ar01->cbProvince->itemText(1), "British Columbia");
    closeWindow(ar01);
}

// A second company made on the Companies screen and used: the desktop shows its icons, and
// the first company's again after switching back; a switch of language keeps them.
TEST_F(Bookkeeper, ASecondCompanyIsMadeOnTheCompaniesScreenAndUsed) {
    startTheProgramForANewCompany(QStringLiteral("Ontario Hardware Ltd"),
                                  QStringLiteral("Ontario"));
    runFromTheTree<Tmcomp_frm>(
        "mcomp",
        [this](Tmcomp_frm* mcomp) {
            click(mcomp->btnAdd);
            typeInto(mcomp->DBEdit1, "2");
            typeInto(mcomp->DBEdit2, "Second Shop Ltd");
            click(mcomp->btnSave);
            EXPECT_FALSE(mcomp->btnSave->isEnabled()) << shown().toStdString();
            click(mcomp->Exit_btn);
        },
        [](QWidget* modal) {
            // The company's data: the default data.
            auto* data = qobject_cast<TCopy_data*>(modal);
            if (data)
                data->OKBtn->click();
            return data != nullptr;
        });
    ASSERT_EQ(Connection(inst.systemConnection())
                  .scalar("SELECT Comp_Name FROM comp WHERE Comp_Code = 2")
                  .toString()
                  .trimmed(),
              "Second Shop Ltd");
    expectDesktopIcons("after the company was made");
    switchCompany("Second Shop Ltd");
    expectDesktopIcons("in the second company");
    switchLanguage(QString::fromUtf8("Français"));
    expectDesktopIcons("in the second company in French");
    switchLanguage(QStringLiteral("English"));
    switchCompany("Ontario Hardware Ltd");
    expectDesktopIcons("back in the first company");
}

// An Ontario store buys: its stock costed first in, first out, a supplier, two products, a
// purchase order printed, the goods received against it into the cost layers, a second lot at
// another cost into a layer of its own, and the labels printed with barcodes a reader decodes.
TEST_F(Bookkeeper, AnOntarioStoreOrdersReceivesAndLabelsItsGoods) {
    startTheProgramForANewCompany(QStringLiteral("Ontario Hardware Ltd"),
                                  QStringLiteral("Ontario"));
    auto* ap01 = openFromTheTree<payables::Tap01_frm>("ap01");
    ASSERT_TRUE(ap01);
    addSupplier(ap01, "ACME", "Acme Tools Inc");
    EXPECT_EQ(stored("SELECT Sup_name FROM sup WHERE Sup_code = 'ACME'"), "Acme Tools Inc");
    closeWindow(ap01);
    auto* iv01 = openFromTheTree<inventory::Tiv01_frm>("iv01");
    ASSERT_TRUE(iv01);
    addProduct(iv01, "HW", "HAM16", "Claw hammer 16 oz", "0012345678905");
    addProduct(iv01, "HW", "SAW20", "Hand saw 20 in", "4006381333931");
    closeWindow(iv01);

    // The stock is costed first in, first out.
    QPointer<Tut02_frm> ut02 = openFromTheTree<Tut02_frm>("ut02");
    ASSERT_TRUE(ut02);
    chooseRadio(ut02, ut02->rgpInventory, "FIFO");
    click(ut02->btnSave); // saves and closes the window
    EXPECT_EQ(stored("SELECT Ivctrl_fifo FROM ivctrl"), "1") << shown().toStdString();
    if (ut02)
        closeWindow(ut02);

    // Ten hammers at 12.00 ordered and printed.
    auto* cf01 = openFromTheTree<purchasing::Tcf01_frm>("cf01");
    ASSERT_TRUE(cf01);
    const QString order = purchaseOrder(cf01, "ACME", "HW|HAM16||10|12", QDate::currentDate());
    expectPrinted(order, {"PURCHASE ORDER", "Acme Tools Inc", "Claw hammer 16 oz", "120.00"});
    const QString number = stored("SELECT MAX(Cfhdr_order_number) FROM cfhdr");
    ASSERT_FALSE(number.isEmpty()) << shown().toStdString();
    EXPECT_TRUE(order.contains(number)) << order.toStdString();
    closeWindow(cf01);

    // Received in full: one layer of ten at 12.00, the order closed.
    auto* cf02 = openFromTheTree<purchasing::Tcf02_frm>("cf02");
    ASSERT_TRUE(cf02);
    receiveOrder(cf02, number, "PS-1");
    EXPECT_EQ(layersOf("HAM16"), "10@12.00 0@0.00 0@0.00 0@0.00 0@0.00");
    EXPECT_TRUE(stockLayersHoldTheirHistory());
    EXPECT_TRUE(test::checkLedgerInvariants(*company));
    closeWindow(cf02);

    // Five more at 13.00, ordered and received: a layer of their own before the first.
    cf01 = openFromTheTree<purchasing::Tcf01_frm>("cf01");
    ASSERT_TRUE(cf01);
    purchaseOrder(cf01, "ACME", "HW|HAM16||5|13", QDate::currentDate());
    const QString second = stored("SELECT MAX(Cfhdr_order_number) FROM cfhdr");
    EXPECT_NE(second, number);
    closeWindow(cf01);
    cf02 = openFromTheTree<purchasing::Tcf02_frm>("cf02");
    ASSERT_TRUE(cf02);
    receiveOrder(cf02, second, "PS-2");
    EXPECT_EQ(layersOf("HAM16"), "5@13.00 10@12.00 0@0.00 0@0.00 0@0.00");
    EXPECT_TRUE(stockLayersHoldTheirHistory());
    EXPECT_TRUE(test::checkLedgerInvariants(*company));
    closeWindow(cf02);

    // The labels of the products in stock: each names its product, and its barcode reads.
    auto* iv11 = openFromTheTree<layouts::Tiv11_frm>("iv11");
    ASSERT_TRUE(iv11);
    const auto [labels, barcodes] = printLabels(iv11);
    expectPrinted(labels, {"HW HAM16", "Claw hammer 16 oz"});
    EXPECT_EQ(barcodes, QStringList{"0012345678905"}) << labels.toStdString();
    closeWindow(iv11);
}

// An Ontario store sells and collects: an invoice, the client's payment received, the invoice
// reprinted from the document browser, the sale in the sales statistics, a list of client
// sales defined and printed in the report writer, and the commissions report.
TEST_F(Bookkeeper, AnOntarioStoreSellsCollectsAndLooksBack) {
    startTheProgramForANewCompany(QStringLiteral("Ontario Hardware Ltd"),
                                  QStringLiteral("Ontario"));
    auto* iv01 = openFromTheTree<inventory::Tiv01_frm>("iv01");
    ASSERT_TRUE(iv01);
    addProduct(iv01, "HW", "HAM16", "Claw hammer 16 oz", "0012345678905");
    closeWindow(iv01);
    auto* ar02 = openFromTheTree<receivables::Tar02_frm>("ar02");
    ASSERT_TRUE(ar02);
    addSalesrep(ar02, "JD", "Jeanne Dubois", "5");
    closeWindow(ar02);
    auto* ar01 = openFromTheTree<receivables::Tar01_frm>("ar01");
    ASSERT_TRUE(ar01);
    addClient(ar01, "BREN", "Brennan Construction", "K1A 0B1", "JD");
    // Dates typed into each date field of the client.
    click(ar01->EditBtn);
    EXPECT_GE(typeADateIntoEveryDateBox(ar01, QDate(2026, 1, 2)), 1);
    click(ar01->SaveBtn);
    EXPECT_EQ(company->scalar("SELECT Cli_date_created FROM cli WHERE Cli_code = 'BREN'").toDate(),
              QDate(2026, 1, 2))
        << shown().toStdString();
    EXPECT_EQ(stored("SELECT Cli_salesrep FROM cli WHERE Cli_code = 'BREN'"), "JD");
    closeWindow(ar01);
    auto* fa02 = openFromTheTree<invoicing::Tfa02_frm>("fa02");
    ASSERT_TRUE(fa02);
    invoice(fa02, "BREN", "HW|HAM16||2|2|25");
    closeWindow(fa02);
    const QString number = stored("SELECT MAX(Fahdr_invoice) FROM fahdr");
    ASSERT_FALSE(number.isEmpty());

    // The client pays the invoice in full: its balance is 0, the ledger balances.
    auto* ar06 = openFromTheTree<receivables::Tar06_frm>("ar06");
    ASSERT_TRUE(ar06);
    receivePayment(ar06, "BREN", "CHQ-88", QDate::currentDate());
    EXPECT_EQ(storedAmount("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'BREN'"), "0.00")
        << shown().toStdString();
    EXPECT_TRUE(test::checkLedgerInvariants(*company));
    EXPECT_TRUE(test::checkReceivableInvariants(*company));
    closeWindow(ar06);

    // The invoice reprinted from the document browser.
    auto* fa05 = openFromTheTree<invoicing::Tfa05_frm>("fa05");
    ASSERT_TRUE(fa05);
    const QString reprinted = printReport(fa05->btnPrint);
    expectPrinted(reprinted, {number, "Brennan Construction", "Claw hammer 16 oz", "56.50"});
    closeWindow(fa05);

    // The sale in the statistics of the client and of the product.
    auto* fa14 = openFromTheTree<invoicing::Tfa14_frm>("fa14");
    ASSERT_TRUE(fa14);
    const QStringList clients = shownRows(fa14->grid(invoicing::StatisticsPage::Clients));
    EXPECT_TRUE(clients.join('\n').contains("50.00")) << clients.join('\n').toStdString();
    closeWindow(fa14);

    // A list of clients with their sales and balances defined in the report writer, printed.
    auto* ar091 = openFromTheTree<reportwriter::Tgl18_frm>("ar091");
    ASSERT_TRUE(ar091);
    defineReport(ar091, "5", "Client sales", {"Cli_code", "Cli_name", "sales_ytd", "current_bal"});
    closeWindow(ar091);
    auto* ar09 = openFromTheTree<reportwriter::Tgl19_frm>("ar09");
    ASSERT_TRUE(ar09);
    expectPrinted(runReport(ar09, "Client sales"),
                  {"Client sales", "BREN", "Brennan Construction", "56.50", "0.00"});
    closeWindow(ar09);

    // The commissions report of the day gives the salesrep 5 % of the sale.
    auto* fa13 = openFromTheTree<invoicing::Tfa13_frm>("fa13");
    ASSERT_TRUE(fa13);
    EXPECT_EQ(typeADateIntoEveryDateBox(fa13, QDate::currentDate()), 2); // from and to
    const QString commissions = printReport(fa13->PrintBtn);
    expectPrinted(commissions, {"Jeanne Dubois", "50.00", "2.50"});
    closeWindow(fa13);
}

// An Ontario store pays its supplier: the supplier's invoice typed with its dates, due next
// month; the cheque run of what is due up to a date typed past it prints the cheque with its
// amount in words and posts it.
TEST_F(Bookkeeper, AnOntarioStorePaysItsSupplierByCheque) {
    startTheProgramForANewCompany(QStringLiteral("Ontario Hardware Ltd"),
                                  QStringLiteral("Ontario"));
    auto* ap01 = openFromTheTree<payables::Tap01_frm>("ap01");
    ASSERT_TRUE(ap01);
    addSupplier(ap01, "ACME", "Acme Tools Inc");
    closeWindow(ap01);

    const QDate today = QDate::currentDate();
    auto* ap04 = openFromTheTree<payables::Tap04_frm>("ap04");
    ASSERT_TRUE(ap04);
    enterPurchase(ap04, "ACME", "A-501", today, today.addDays(30), "135.60");
    EXPECT_EQ(storedAmount("SELECT Sup_current_bal FROM sup WHERE Sup_code = 'ACME'"), "135.60");
    closeWindow(ap04);

    auto* ap09 = openFromTheTree<payables::Tap09_frm>("ap09");
    ASSERT_TRUE(ap09);
    const QStringList printed = chequeRun(ap09, today.addDays(45));
    ASSERT_EQ(printed.size(), 2) << printed.join("\n----\n").toStdString();
    expectPrinted(printed[0], {"Acme Tools Inc", "A-501", "135.60"});
    expectPrinted(printed[1], {"Acme Tools Inc", "135.60", "ONE HUNDRED AND THIRTY FIVE"});
    EXPECT_EQ(storedAmount("SELECT Sup_current_bal FROM sup WHERE Sup_code = 'ACME'"), "0.00");
    EXPECT_TRUE(test::checkLedgerInvariants(*company));
    EXPECT_TRUE(test::checkPayableInvariants(*company));
}

} // namespace
