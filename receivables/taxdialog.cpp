/*
 * Lets the user enter the net total of each tax rate in a modal grid and hands the result back in
 * `rows`. The rows pass through the work table twice: written and reread to fill the grid, then,
 * once accepted, written with the entered totals and reread for the caller. With no rows nothing
 * is shown and the answer is true.
 */
#include "receivables/taxdialog.h"

#include "forms/perioddialogs.h"
#include "foundation/linksection.h"
#include "shell/modal.h"

#include <QStandardItemModel>

namespace orvel::receivables {

bool confirmTaxRows(QWidget* parent, Connection& company, VatWorkTable& table, const TaxWork& work,
                    const QString& mismatchMessage, std::vector<TaxWorkRow>& rows) {
    rows = work.rows;
    if (rows.empty())
        return true;
    table.write(company, rows);
    rows = table.read(company);
    QStandardItemModel model(0, 5);
    model.setHorizontalHeaderLabels({QStringLiteral("Description"), QStringLiteral("Rate"),
                                     QStringLiteral("TaxAmount"), QStringLiteral("TaxTotal"),
                                     QStringLiteral("Type")});
    for (const TaxWorkRow& row : rows) {
        QList<QStandardItem*> items{new QStandardItem(row.description), new QStandardItem(),
                                    new QStandardItem(), new QStandardItem(),
                                    new QStandardItem(QString::number(row.type))};
        items[1]->setData(row.rate, Qt::EditRole);
        items[2]->setData(row.taxAmount.toDouble(), Qt::EditRole);
        items[3]->setData(row.taxTotal.toDouble(), Qt::EditRole);
        model.appendRow(items);
    }
    TfrmVAT dialog(MainLink.language, parent);
    dialog.setObjectName(QStringLiteral("TfrmVAT"));
    dialog.bind(&model, VatColumns::byFieldName(&model, QStringLiteral("TaxTotal")));
    dialog.ExpectedTotal = work.expectedNet.toDouble();
    dialog.MismatchMessage = mismatchMessage;
    dialog.prepare();
    // After a cancel `rows` holds the rows as first read back from the work table, without the
    // entered totals.
    if (execModal(dialog) != QDialog::Accepted)
        return false;
    // Model row i was built from rows[i], so the index pairs them. Column 3 alone is taken back,
    // rounded to cents.
    for (int i = 0; i < int(rows.size()); ++i)
        rows[size_t(i)].taxTotal =
            Currency::fromVariant(model.index(i, 3).data(Qt::EditRole)).roundedToCents();
    table.write(company, rows);
    rows = table.read(company);
    return true;
}

} // namespace orvel::receivables
