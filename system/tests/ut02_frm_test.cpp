#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "platform/messages.h"
#include "system/firstrunsetup.h"
#include "system/setupnotice.h"
#include "system/ut02_frm.h"
#include "system/welcome.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Every captioned object of a window: (object name, caption), the window's own row first.
QList<QPair<QString, QString>> captions(QWidget* window) {
    QList<QPair<QString, QString>> out{{window->objectName(), window->windowTitle()}};
    for (QObject* o : window->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(o))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            text = g->title();
        else if (auto* w = qobject_cast<QWidget*>(o)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(
                    w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                text = tabs->tabText(tabs->indexOf(w));
        }
        // Account pick buttons ("...") and numbered row labels carry no words.
        if (text.isEmpty() || text == QLatin1String("...") ||
            text.contains(QRegularExpression(QStringLiteral("^[0-9]+-?$"))))
            continue;
        out << qMakePair(name, text);
    }
    return out;
}

// The rows of a screen-text file: control name -> caption (and lines of memos).
struct TextRow {
    QString caption;
    QString lines;
    QString hint;
};
QHash<QString, TextRow> readTexts(const QString& file) {
    QHash<QString, TextRow> rows;
    const DataFile data = readDataFile(file);
    const int name = data.columns.indexOf(QStringLiteral("ControlName"));
    const int caption = data.columns.indexOf(QStringLiteral("Caption"));
    const int lines = data.columns.indexOf(QStringLiteral("Lines"));
    const int hint = data.columns.indexOf(QStringLiteral("Hint"));
    for (const QVariantList& r : data.rows)
        rows.insert(
            r.value(name).toString().toLower(),
            {r.value(caption).toString(), r.value(lines).toString(), r.value(hint).toString()});
    return rows;
}

// Puts the file's captions on the window, as the translation of screens does.
void applyTexts(QWidget* window, const QHash<QString, TextRow>& rows) {
    auto apply = [&rows](QObject* o) {
        const auto it = rows.constFind(o->objectName().toLower());
        if (it == rows.constEnd())
            return;
        if (auto* l = qobject_cast<QLabel*>(o))
            l->setText(it->caption);
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            b->setText(it->caption);
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            g->setTitle(it->caption);
        else if (auto* c = qobject_cast<QComboBox*>(o)) {
            const int index = c->currentIndex();
            c->clear();
            c->addItems(it->lines.split('\n'));
            c->setCurrentIndex(index);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(o))
            m->setPlainText(it->lines);
        else if (auto* w = qobject_cast<QWidget*>(o)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(
                    w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                tabs->setTabText(tabs->indexOf(w), it->caption);
            else if (w->isWindow())
                w->setWindowTitle(it->caption);
        }
        if (auto* w = qobject_cast<QWidget*>(o); w && !it->hint.isEmpty())
            w->setToolTip(it->hint);
    };
    apply(window);
    // Refilling a combo box replaces objects of its own: each is looked at only while it lives.
    QList<QPointer<QObject>> objects;
    for (QObject* o : window->findChildren<QObject*>())
        objects << o;
    for (const QPointer<QObject>& o : objects)
        if (o)
            apply(o);
}

QString langData(const QString& table) {
    return test::sourceDir() + QStringLiteral("/data/DefaultData/LangData/") + table;
}

void render(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("ORVEL_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class CompanyParametersScreen : public ::testing::TestWithParam<int> {
protected:
    CompanyParametersScreen()
        : inst(GetParam()), company(inst.companyConnection(1)), system(inst.systemConnection()) {
        link.comp = "1";
        link.language = GetParam();
        link.user = "ADMIN";
        link.session_id = 3;
        system.exec("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Ret_Earn_accnt) VALUES (1, "
                    "'Screen Co', 3100)");
    }
    std::unique_ptr<Tut02_frm> openScreen() {
        auto f = std::make_unique<Tut02_frm>(company, system, link, inst.settingsPath());
        if (GetParam() != 1)
            applyTexts(f.get(), readTexts(langData("ut02fr")));
        f->show();
        f->FormActivate();
        return f;
    }
    QString lang() const { return GetParam() == 1 ? "en" : "fr"; }

    test::Installation inst;
    Connection company;
    Connection system;
    TLinkSection link;
    ScriptedMessagesGuard messages;
};

} // namespace

TEST_P(CompanyParametersScreen, EditsAndSavesWithF7) {
    auto f = openScreen();
    QLineEdit* name = f->editOf("Ctrl_pl_name2");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), company.scalar("SELECT Ctrl_pl_name2 FROM ctrl").toString());
    name->setText("Wholesale");
    emit name->editingFinished();
    f->speArCopies->setValue(4);
    f->cbxAlignment->setCurrentIndex(1);
    QTest::keyClick(f.get(), Qt::Key_F7);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(company.scalar("SELECT Ctrl_pl_name2 FROM ctrl").toString(), QString("Wholesale"));
    EXPECT_EQ(company.scalar("SELECT Ctrl_ArCopies FROM ctrl").toInt(), 4);
}

TEST_P(CompanyParametersScreen, ARefusedCashAccountBringsItsPageForward) {
    company.exec("UPDATE ctrl SET Ctrl_cash7 = 4321");
    auto f = openScreen();
    EXPECT_FALSE(f->btnSaveClick());
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsCash);
    EXPECT_EQ(messages->texts(), QStringList{f->dm().message(0)});
    QLineEdit* cash = f->editOf("Ctrl_cash7");
    EXPECT_TRUE(cash->hasFocus() || !QApplication::focusWidget());
    cash->setText("1000");
    emit cash->editingFinished();
    EXPECT_FALSE(f->editOf("Ctrl_desc7")->text().isEmpty()); // from the chart
    EXPECT_TRUE(f->btnSaveClick());
    EXPECT_EQ(company.scalar("SELECT Ctrl_cash7 FROM ctrl").toInt(), 1000);
}

TEST_P(CompanyParametersScreen, PickListsAndF2) {
    auto f = openScreen();
    std::optional<int> answer;
    f->pickAccount = [&answer](QWidget*) { return answer; };
    QLineEdit* sales = f->editOf("Ctrl_sales_accnt1");
    const QString before = sales->text();
    f->pickButtonClick("Ctrl_sales_accnt1"); // closed without a choice
    EXPECT_EQ(sales->text(), before);
    answer = 4010;
    f->pickButtonClick("Ctrl_sales_accnt1");
    EXPECT_EQ(f->dm().Ctrltable.integer("Ctrl_sales_accnt1"), 4010);
    answer.reset();
    QTest::keyClick(f->editOf("Ctrl_general_sales_accnt"), Qt::Key_F2);
    EXPECT_EQ(f->editOf("Ctrl_general_sales_accnt")->text(), QString("0"));
    QTest::keyClick(f->edtFiscalYear, Qt::Key_F2); // not an account: nothing
    EXPECT_EQ(f->edtFiscalYear->text(), QString("2026"));
    f->btnCancelClick();
    EXPECT_EQ(company.scalar("SELECT Ctrl_sales_accnt1 FROM ctrl").toInt(), 4000);
}

TEST_P(CompanyParametersScreen, TaxSystemChoosesTabsAndFreightList) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    auto f = openScreen();
    EXPECT_FALSE(f->pcTaxes->isTabVisible(0));
    EXPECT_TRUE(f->pcTaxes->isTabVisible(1));
    EXPECT_FALSE(f->pcTaxes->isTabVisible(2));
    EXPECT_FALSE(f->lbTaxes->isHidden());
    EXPECT_TRUE(f->editOf("Ctrl_pro_tax_accnt5")->isHidden()); // Ontario's account
    f->btnCancelClick();
}

TEST_P(CompanyParametersScreen, RendersEveryPage) {
    auto f = openScreen();
    for (int i = 0; i < f->PageControl1->count(); ++i) {
        f->PageControl1->setTabVisible(i, true);
        f->PageControl1->setCurrentIndex(i);
        render(f.get(), QStringLiteral("ut02_%1_%2_%3")
                            .arg(lang())
                            .arg(i)
                            .arg(f->PageControl1->widget(i)->objectName()));
    }
    f->btnCancelClick();
    f->frmCurrency->memList->setPlainText(
        (QStringList{f->dm().message(7), "", f->dm().message(9), "Alpha Ltd"}).join('\n'));
    render(f->frmCurrency, "ut02_" + lang() + "_currency_warning");

    Connection c1(inst.companyConnection(1));
    TfrmDefaultInfo wizard(c1, system, inst.programFolder(), GetParam());
    TfrmWelcome welcome(QString(), inst.settingsPath());
    if (GetParam() != 1) {
        applyTexts(&wizard, readTexts(langData("MainMenufr")));
        applyTexts(&welcome, readTexts(langData("MainMenufr")));
    }
    wizard.show();
    for (int i = 0; i < wizard.pcMain->count(); ++i) {
        wizard.pcMain->setCurrentIndex(i);
        render(&wizard, QStringLiteral("setup_%1_%2").arg(lang()).arg(i));
    }
    welcome.show();
    render(&welcome, "welcome_" + lang());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CompanyParametersScreen, ::testing::Values(1, 2));

// Every captioned control of the screens has its text in both languages.
TEST(CompanyParametersTexts, EveryCaptionHasARowInBothLanguages) {
    test::Installation inst;
    Connection company(inst.companyConnection(1));
    Connection system(inst.systemConnection());
    TLinkSection link;
    link.comp = "1";
    link.language = 1;
    Tut02_frm screen(company, system, link, inst.settingsPath());
    TfrmDefaultInfo wizard(company, system, inst.programFolder(), 1);
    TfrmWelcome welcome(QString(), inst.settingsPath());
    TfrmSetup setup;
    const struct {
        QWidget* window;
        const char* table;
    } windows[] = {{&screen, "ut02"},
                   {screen.frmCurrency, "ut02"},
                   {&wizard, "MainMenu"},
                   {&welcome, "MainMenu"},
                   {&setup, "MainMenu"}};
    const QString dump = qEnvironmentVariable("ORVEL_DUMP_TEXTS");
    for (const auto& w : windows) {
        if (!dump.isEmpty()) {
            QFile f(dump + QLatin1Char('/') + QLatin1String(w.table));
            f.open(QIODevice::Append);
            QTextStream out(&f);
            for (const auto& [name, text] : captions(w.window))
                out << w.window->objectName() << '\t' << name << '\t' << text << '\n';
        }
    }
    if (!dump.isEmpty()) {
        for (int language : {1, 2}) {
            for (const auto& [name, lines] :
                 {std::pair{QString("intl1"), ut02IntlStrings1(language)},
                  std::pair{QString("intl2"), ut02IntlStrings2(language)}}) {
                QFile f(dump + "/" + name + (language == 1 ? "en" : "fr"));
                f.open(QIODevice::WriteOnly);
                f.write(lines.join('\n').toUtf8());
            }
        }
        QFile f(dump + "/picks");
        f.open(QIODevice::WriteOnly);
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == "...")
                f.write(b->objectName().toUtf8() + "\n");
    }
    for (const auto& w : windows) {
        for (const char* suffix : {"en", "fr", "enu"}) {
            const auto rows = readTexts(langData(QLatin1String(w.table) + QLatin1String(suffix)));
            for (const auto& [name, text] : captions(w.window))
                EXPECT_TRUE(rows.contains(name.toLower()))
                    << w.table << suffix << ": no row for " << name.toStdString() << " \""
                    << text.toStdString() << "\"";
        }
    }
}
