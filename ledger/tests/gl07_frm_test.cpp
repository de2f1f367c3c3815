/*
 * Drives the account inquiry window by setting its controls and calling its handlers directly,
 * then reads the outcome from its data module, its chart and the recorded messages. FormActivate
 * comes first in each test, since it fills the window. The cases cover captions in two languages,
 * a refused filter, a line without a source document, and the chart drawn to an image. Screenshots
 * are saved along the way, but their content is not asserted.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "ledger/gl07_frm.h"
#include "report/engine.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {
using Gl07Screen = test::SessionTest;
class Gl07ScreenInFrench : public test::SessionTest {
protected:
    // Language 2 is French; it goes to the session's constructor so that it is set before a screen
    // is built.
    Gl07ScreenInFrench() : SessionTest(2) {}
};
} // namespace

TEST_F(Gl07Screen, EveryCaptionHasItsTexts) {
    Connection languages(installation.languageConnection());
    Tgl07_frm screen;
    screen.FormActivate();
    test::expectCaptionsTranslated(languages, &screen, "gl07");
    // Activation alone has to load the accounts, as no refresh is called here.
    EXPECT_GT(screen.dm().accounts().recordCount(), 50);
    test::saveShot(screen, "gl07");
    for (int tab = 0; tab < screen.PageControl1->count(); ++tab) {
        screen.PageControl1->setCurrentIndex(tab);
        test::saveShot(screen, QStringLiteral("gl07-en-tab%1").arg(tab));
    }
}

TEST_F(Gl07ScreenInFrench, ShowsItsFrenchTexts) {
    Tgl07_frm screen;
    screen.FormActivate();
    EXPECT_EQ(screen.windowTitle(), "Affichage des comptes");
    // Entry 4 is the containing operator, the same index the refusal test below selects.
    EXPECT_EQ(screen.OperatorCombo->itemText(4), "Contient");
    EXPECT_EQ(screen.FieldCombo->count(), 49);
    EXPECT_EQ(screen.YearCombo->itemText(0), "Année courante");
    for (int tab = 0; tab < screen.PageControl1->count(); ++tab) {
        screen.PageControl1->setCurrentIndex(tab);
        test::saveShot(screen, QStringLiteral("gl07-fr-tab%1").arg(tab));
    }
}

TEST_F(Gl07Screen, ARefusedFilterShowsMessageLineZero) {
    Tgl07_frm screen;
    screen.FormActivate();
    screen.FieldCombo->setCurrentIndex(46); // Current balance
    // Containing on a balance is the combination that the data module refuses.
    screen.OperatorCombo->setCurrentIndex(4);
    screen.ValueEdit->SetText("1");
    screen.RefreshBtnClick();
    // Fatal, because the next line reads the first message by index.
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts()[0], "The query could not be run with this filter.");
    EXPECT_FALSE(screen.dm().accounts().active());

    // The operator stays on containing, which a text column accepts, so the same window recovers
    // from the refusal.
    screen.FieldCombo->setCurrentIndex(1);
    screen.ValueEdit->SetText("bank");
    screen.RefreshBtnClick();
    EXPECT_GE(screen.dm().accounts().recordCount(), 1);
    // A line without its source document: message line 11.
    screen.dm().accounts().first();
    // The cursor was moved in code, so the handler is called by hand to make the window follow the
    // account before a line is inserted for it.
    screen.AccountChanged();
    company.exec("INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
                 "Gla_amount) VALUES (?, 1, 5, ?, 'X1', 10)",
                 {screen.dm().currentAccount(), QDate::currentDate()});
    screen.RefreshBtn2Click();
    ASSERT_EQ(screen.dm().lines().recordCount(), 1);
    // Drops the earlier refusal message, so that the comparison below sees just what the details
    // button reports.
    messages->clear();
    screen.DetailsBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{"There is no source document for this transaction."});
}

TEST_F(Gl07Screen, TheGraphRendersTwelvePeriodsToPng) {
    QStringList set;
    // Gives each period its own amount, from -100 in period 1 to -1200 in period 12, so a shifted
    // or missing period would show.
    for (int p = 1; p <= 12; ++p)
        set << QString("Glm_current%1 = %2").arg(p).arg(-100 * p);
    company.exec("UPDATE glm SET " + set.join(", ") + " WHERE Glm_account = 4000");
    Tgl07_frm screen;
    screen.FormActivate();
    screen.FieldCombo->setCurrentIndex(0);
    screen.ValueEdit->SetText("4000");
    screen.RefreshBtnClick();
    ASSERT_EQ(screen.dm().currentAccount(), 4000);
    screen.PageControl1->setCurrentWidget(screen.TabSheet5);
    ASSERT_EQ(screen.chart().series.size(), 1);
    // Index 11 is period 12: -100 * 12 = -1200, with the sign turned for a revenue account.
    EXPECT_EQ(screen.chart().series[0].values.value(11), 1200.0); // revenue drawn positive

    const QImage image = screen.chartImage(QSize(800, 500));
    QTemporaryDir dir;
    // The image goes through a file and back, so the PNG writing is checked along with the
    // drawing.
    const QString png = dir.filePath("gl07-graph.png");
    ASSERT_TRUE(image.save(png));
    QImage read(png);
    ASSERT_FALSE(read.isNull());
    QSet<QRgb> colours;
    // Sampling one pixel in seven each way is enough to tell a drawing from a blank page: 115 by
    // 72 points on an 800 by 500 image.
    for (int x = 0; x < read.width(); x += 7)
        for (int y = 0; y < read.height(); y += 7)
            colours.insert(read.pixel(x, y));
    EXPECT_GT(colours.size(), 3); // bars, axes and text, not a blank page

    // The pie refuses a two-series choice and keeps the last one.
    screen.GraphType->setItemIndex(1);
    screen.ChartCombo->setCurrentIndex(3);
    // Called by hand after the combo is set; the handler is what puts the choice back to entry 0.
    screen.ChartChange();
    EXPECT_EQ(screen.ChartCombo->currentIndex(), 0);
    // isVisibleTo asks whether the box would show if the window did, which matters because this
    // test has not called show().
    EXPECT_TRUE(screen.Chart3D->isVisibleTo(&screen));
    test::saveShot(screen, "gl07-graph");
}
