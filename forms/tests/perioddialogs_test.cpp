/*
 * Checks the dialogs without a modal loop: a test shows a dialog, presses its buttons or calls
 * their handlers, and then reads its result, its visibility and the scripted messages. Language 1
 * gives English texts and 2 French. The VAT tests share one builder of work rows; the model stays
 * with the test, and the dialog is bound to it by the name of its net column. Binding and the
 * expected total come before prepare, and prepare before show.
 */
#include "forms/perioddialogs.h"
#include "platform/messages.h"
#include "testsupport/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The caller's VAT work rows: Description, Rate, TaxAmount, the net amount, Type.
std::unique_ptr<QStandardItemModel> vatRows(const QString& netField) {
    // The net column is always at index 3, but its name is the caller's: the tests use "TaxTotal"
    // and "TotalAmount", and VatColumns::byFieldName has to find either.
    auto model = std::make_unique<QStandardItemModel>(0, 5);
    model->setHorizontalHeaderLabels({"Description", "Rate", "TaxAmount", netField, "Type"});
    const struct {
        const char* description;
        double rate;
        double tax;
    } rows[] = {{"Standard rate", 20.0, 0}, {"Reduced rate", 5.5, 0}, {"Exempt", 0, 0}};
    for (const auto& r : rows) {
        QList<QStandardItem*> items;
        items << new QStandardItem(QString::fromLatin1(r.description));
        // The net amount starts at 0 in each row, so a total comes only from what a test enters.
        for (double v : {r.rate, r.tax, 0.0})
            items << new QStandardItem(QString::number(v));
        items << new QStandardItem(QStringLiteral("S"));
        for (QStandardItem* item : items.mid(1))
            item->setData(item->text().toDouble(), Qt::EditRole);
        // The model takes ownership of the items, so nothing here deletes them.
        model->appendRow(items);
    }
    return model;
}

} // namespace

TEST(PeriodDialog, AcceptsZeroToTheNumberOfPeriods) {
    struct Case {
        int maxPeriod;
        const char* typed;
        bool accepted;
    } cases[] = {{12, "13", false}, {13, "13", true},  {12, "0", true},   {12, "12", true},
                 {12, "", false},   {13, "14", false}, {12, "-1", false}, {12, "x", false}};
    // Both ends of the range are allowed: with 12 periods, "0" and "12" pass and "13" is refused,
    // while with 13 periods "13" passes and "14" is refused. An empty text, a negative number and
    // a letter get the same message as a number too high.
    for (const auto& c : cases) {
        // A new guard for each case, so the messages compared below come from this case alone.
        ScriptedMessagesGuard messages;
        Tperiod_frm dialog(1);
        dialog.MaxPeriod = static_cast<quint8>(c.maxPeriod);
        dialog.MaskEdit1->setText(QString::fromLatin1(c.typed));
        // show returns at once, where exec would wait for the user; the handler can then be called
        // directly.
        dialog.show();
        dialog.OKBtnClick();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.typed;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(messages->shown().empty());
            EXPECT_EQ(dialog.period(), QString::fromLatin1(c.typed).toInt());
        } else {
            EXPECT_EQ(messages->texts(), QStringList{"Not a valid period number."}) << c.typed;
        }
    }
    ScriptedMessagesGuard messages;
    Tperiod_frm french(2);
    french.MaxPeriod = 12;
    french.MaskEdit1->setText("13");
    french.show();
    french.OKBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{"Entrez un numéro valide."});
    EXPECT_EQ(french.windowTitle(), "Changer le numéro de période");
}

TEST(VatDialog, NetAmountsMustAddUpToTheExpectedTotal) {
    auto model = vatRows("TaxTotal");
    ScriptedMessagesGuard messages;
    TfrmVAT dialog(1);
    dialog.bind(model.get(), VatColumns::byFieldName(model.get(), "TaxTotal"));
    dialog.ExpectedTotal = 100.00;
    dialog.MismatchMessage = "The net amounts do not add up to the purchase amount.";
    dialog.prepare();
    dialog.show();
    EXPECT_EQ(dialog.lblPurchaseAmount->text(), "100.00");
    // prepare puts the cursor in the net column, the one the user has to fill.
    EXPECT_EQ(dialog.dbgTaxes->currentIndex().column(), 3);
    EXPECT_TRUE(dialog.dbgTaxes->isColumnHidden(4)); // Type is not shown

    // 60.01 + 39.98 = 99.99: refused, the dialog stays open.
    model->setData(model->index(0, 3), 60.01, Qt::EditRole);
    // The total follows changes made directly in the caller's model; no call to the dialog is
    // needed before the label is read.
    model->setData(model->index(1, 3), 39.98, Qt::EditRole);
    EXPECT_EQ(dialog.lblTotalNetAmounts->text(), "99.99");
    dialog.btnOkClick();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(messages->texts(), QStringList{dialog.MismatchMessage});

    // The last amount typed into the grid and not yet committed counts.
    // Making a net amount current opens its editor.
    dialog.dbgTaxes->setCurrentIndex(dialog.dbgTaxes->model()->index(2, 3));
    // Qt deletes closed editors later, from the event queue. Without this, findChild could return
    // an old editor instead of the open one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // closed editors
    auto* editor = dialog.dbgTaxes->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // The text is only in the editor so far. The OK handler has to commit it before adding up:
    // 60.01 + 39.98 + 0.01 = 100.00, which matches.
    editor->setText("0.01");
    dialog.btnOkClick();
    EXPECT_EQ(model->index(2, 3).data(Qt::EditRole).toDouble(), 0.01);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // The one message is from the first try at 99.99.
    EXPECT_EQ(messages->shown().size(), 1u);
}

TEST(VatDialog, CancelClosesWithoutTheCheckAndReadOnlyColumnsStayUnchanged) {
    auto model = vatRows("TotalAmount");
    ScriptedMessagesGuard messages;
    TfrmVAT dialog(2);
    dialog.bind(model.get(), VatColumns::byFieldName(model.get(), "TotalAmount"));
    // The net amounts are all 0, so OK would not match this total; Cancel must close without
    // comparing them.
    dialog.ExpectedTotal = 50;
    dialog.prepare();
    dialog.show();
    // Taken from the grid's model, since an index belongs to the model that made it.
    const QModelIndex rate = dialog.dbgTaxes->model()->index(0, 1);
    dialog.dbgTaxes->setCurrentIndex(rate);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The rate is read only: making its cell current opens no editor, as a net amount would.
    EXPECT_EQ(dialog.dbgTaxes->findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(dialog.dbgTaxes->model()->headerData(3, Qt::Horizontal).toString(), "Montant net");
    // The French heading is the grid's alone; the caller's model keeps its field name, by which it
    // is bound.
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "TotalAmount");
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(messages->shown().empty());
}

TEST(PeriodDialogs, RenderInBothLanguages) {
    for (int language : {1, 2}) {
        const QString suffix = language == 1 ? QStringLiteral("_en") : QStringLiteral("_fr");
        Tperiod_frm period(language);
        period.MaskEdit1->setText("3");
        period.show();
        test::saveShot(period, "period_frm" + suffix);
        // A label narrower than its size hint would cut its text, and the two languages need
        // different widths.
        EXPECT_GE(period.Label1->width(), period.Label1->sizeHint().width());

        TEoy_dlg eoy(language);
        eoy.show();
        test::saveShot(eoy, "Eoy_dlg" + suffix);
        EXPECT_GE(eoy.lblMessage->width(), eoy.lblMessage->sizeHint().width());

        auto model = vatRows("TaxTotal");
        // Set before the dialog is bound, so the total must also count amounts already there, not
        // only later changes.
        model->setData(model->index(0, 3), 1234.5, Qt::EditRole);
        TfrmVAT vat(language);
        vat.bind(model.get(), VatColumns::byFieldName(model.get(), "TaxTotal"));
        vat.ExpectedTotal = 2500;
        vat.prepare();
        vat.show();
        test::saveShot(vat, "frmVAT" + suffix);
        // Expected in both languages: the comma for thousands and the point for decimals do not
        // follow the language.
        EXPECT_EQ(vat.lblTotalNetAmounts->text(), "1,234.50");
    }
}
