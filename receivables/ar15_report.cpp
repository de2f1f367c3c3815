/*
 * Fetches the deposits of one bank account and defines the report that prints them. depositBanks
 * gives the accounts to choose from, depositListRows builds the rows for a selection, and
 * Tar15_qrfrm lays out header, detail and summary bands over them. The bands find their data by
 * column name, so the names in depositListRows and in the constructor have to agree. The bank's
 * slot travels with the account because it decides the currency of the total.
 */
#include "receivables/ar15_report.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dates.h"
#include "report/reportlayout.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::receivables {

using namespace orvel::report;

std::vector<DepositBank> depositBanks(Connection& company) {
    std::vector<DepositBank> banks;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Ctrl_bank_accnt1, Ctrl_bank_accnt2, Ctrl_bank_accnt3, "
                       "Ctrl_bank_accnt4, Ctrl_bank_accnt5 FROM ctrl ORDER BY Ctrl_record_no"));
    if (!q.next())
        return banks;
    // Field slot - 1 belongs to the slot. With accounts 1010, 0 and 1020 in the first three
    // fields, the list gets slots 1 and 3 at positions 0 and 1, so a position cannot stand in for
    // the slot.
    for (int slot = 1; slot <= 5; ++slot) {
        const int account = q.value(slot - 1).toInt();
        if (account == 0)
            continue;
        QSqlQuery glm = company.exec(
            QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"), {account});
        if (glm.next())
            banks.push_back({slot, account, glm.value(0).toString().trimmed()});
    }
    return banks;
}

std::unique_ptr<ListRowSource> depositListRows(Connection& company, const DepositListSelection& s) {
    static const QStringList columns{QStringLiteral("Concil_reference"),
                                     QStringLiteral("Concil_fou_cli_emp"),
                                     QStringLiteral("Description"), QStringLiteral("Concil_date"),
                                     QStringLiteral("Concil_montant")};
    auto rows = std::make_unique<ListRowSource>(columns);
    // Indexed by DepositOrder, so the entries have to follow the enum's order. Amounts run from
    // the largest down, the others upwards.
    static const char* const orders[] = {"Concil_reference ASC", "Concil_fou_cli_emp ASC",
                                         "Concil_date ASC", "Concil_montant DESC"};
    // Only a fixed text from the table above enters the SQL, and Concil_seq settles ties so that
    // equal keys print in a stable order. The left join keeps deposits whose client is not in the
    // file.
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Concil_reference, Concil_fou_cli_emp, Concil_nom, Concil_date, "
                       "Concil_montant, Concil_account, c.Cli_code, c.Cli_name, c.Cli_Inactive "
                       "FROM concil LEFT JOIN cli c ON c.Cli_code = Concil_fou_cli_emp "
                       "WHERE Concil_type = 1 ORDER BY %1, Concil_seq")
            .arg(QLatin1String(orders[std::clamp(int(s.order), 0, 3)])));
    while (q.next()) {
        const QString client = q.value(1).toString();
        // Cli_code is null only when the join found no client, as the join itself compares that
        // field.
        const bool found = !q.value(6).isNull();
        if (!statusIncludes(s.accounts, found && q.value(8).toInt() != 0))
            continue;
        if (!codeInRange(client, s.fromClient, s.toClient))
            continue;
        const QDate date = dateOf(q.value(3));
        // An invalid limit leaves its side open. An invalid deposit date sorts before valid ones
        // in QDate, so it fails a from date but passes when only a to date is set.
        if ((s.from.isValid() && date < s.from) || (s.to.isValid() && date > s.to))
            continue;
        if (q.value(5).toInt() != s.bankAccount)
            continue;
        // The values have to follow the order of the columns list above.
        rows->addRow({q.value(0).toString(), client,
                      found ? q.value(7).toString() : q.value(2).toString(), date,
                      Currency::fromVariant(q.value(4)).toDouble()});
    }
    return rows;
}

Tar15_qrfrm::Tar15_qrfrm() : m_report(QStringLiteral("Tar15_qrfrm")) {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 8);
    // A selection without deposits still prints its header and summary.
    r.printIfEmpty = true;
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::MasterList,
                                         QStringLiteral("List of deposits"), 104);
    header.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Bank account:"), {0, 66, 90, 14});
    header.addLabel(QStringLiteral("BankName"), QString(), {92, 66, 400, 14});
    // The report gets the address of spreadsheetExport because the screen sets that function after
    // construction. A copied or moved Tar15_qrfrm would still point to the first object's
    // function.
    addListTitles(r, header,
                  {{"QRLabel6", "Deposit number", 0, 90},
                   {"QRLabel7", "Client", 92, 80},
                   {"QRLabel8", "Description", 174, 300},
                   {"QRLabel9", "Date", 476, 90},
                   {"QRLabel10", "Amount", 600, 120}},
                  84, &spreadsheetExport);
    // Puts the title over the right-aligned amounts; both span 600 to 720.
    header.control(QStringLiteral("QRLabel10"))->alignment = Qt::AlignRight;
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 98, 720, 4});

    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
    d.addField(QStringLiteral("QRDBText1"), QStringLiteral("Concil_reference"), {0, 0, 90, 14});
    d.addField(QStringLiteral("QRDBText2"), QStringLiteral("Concil_fou_cli_emp"), {92, 0, 80, 14});
    d.addField(QStringLiteral("QRDBText3"), QStringLiteral("Description"), {174, 0, 300, 14});
    d.addField(QStringLiteral("QRDBText4"), QStringLiteral("Concil_date"), {476, 0, 90, 14});
    d.addField(QStringLiteral("QRDBText5"), QStringLiteral("Concil_montant"), {600, 0, 120, 14},
               QStringLiteral("###,###,##0.00"), Qt::AlignRight);

    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 40);
    summary.addShape(QStringLiteral("QRShape3"), ShapeKind::HorizontalLine, {0, 0, 720, 4});
    summary.addLabel(QStringLiteral("QRLabel11"), QStringLiteral("Number of deposits:"),
                     {0, 8, 140, 14});
    summary.addExpression(QStringLiteral("DepositCount"), {142, 8, 60, 14}, Aggregate::Count,
                          QStringLiteral("Concil_montant"), QString(), Qt::AlignLeft);
    summary.addLabel(QStringLiteral("QRLabel12"), QStringLiteral("Total:"), {476, 8, 90, 14});
    // The box ends at 580 + 140 = 720, the right edge of the amount column. prepare() later
    // applies the bank's currency to this control.
    summary.addExpression(QStringLiteral("DepositTotal"), {580, 8, 140, 14}, Aggregate::Sum,
                          QStringLiteral("Concil_montant"), ledger::AmountMask);
}

void Tar15_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const DepositBank& bank) {
    // The control names are used without a null check, so renaming one in the layout means
    // changing it here too.
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    m_report.control(QStringLiteral("BankName"))->caption = bank.description;
    // Only the total takes the currency of the slot; the detail amounts keep the mask set in the
    // constructor. An empty bank has slot 1, the home currency.
    ledger::applyReportCurrency(m_report, {QStringLiteral("DepositTotal")}, bank.slot);
}

void Tar15_qrfrm::translate(Connection& languages, const QString& table) {
    translateListCaptions(m_report, languages, table);
}

} // namespace orvel::receivables
