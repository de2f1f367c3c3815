#pragma once

#include "ledger/glfs_dm.h"
#include "report/reportmodel.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The printed forms of the financial statement designer. Their captions come from the
// designer's language table (rows of each form's own name).

// The structure preview: each page of a layout (RTF) from the top of a new sheet, its rich
// text stretched downward to its length; Letter, margins of 10 millimetres. The statements
// screen prints its computed pages with the same form under its own name.
class Tglfs_qrfrmfs_frm {
public:
    explicit Tglfs_qrfrmfs_frm(const QString& name = QStringLiteral("Tglfs_qrfrmfs_frm"));
    report::Report& report() { return m_report; }
    void setPages(const QList<QByteArray>& pages, bool landscape);

private:
    report::Report m_report;
    report::ListRowSource m_rows;
};

// "List of Accounts": every field of the working copy with its type, balance, total level
// and account list, each listed account the chart holds followed by its description.
class Tglfs_qrfrm1 {
public:
    Tglfs_qrfrm1();
    report::Report& report() { return m_report; }
    void setRows(const QList<FieldDefinition>& fields, const QList<MissingAccount>& chart,
                 const QString& debitWord, const QString& creditWord);
    void translate(Connection& languages, const QString& langCode);

private:
    report::Report m_report{QStringLiteral("Tglfs_qrfrm1")};
    report::ListRowSource m_rows;
};

// "List of missing financial statements accounts" of one report.
class TqrfrmMissingAccounts {
public:
    TqrfrmMissingAccounts();
    report::Report& report() { return m_report; }
    // caption: put before the report name; accountTitle, descriptionTitle: column titles.
    void setRows(const QString& reportName, const QList<MissingAccount>& missing,
                 const QString& caption, const QString& accountTitle,
                 const QString& descriptionTitle, const QString& companyName, const QString& user);
    void translate(Connection& languages, const QString& langCode);
    // The text the report prints below its title (tests read it).
    QString listText() const { return m_text; }

private:
    report::Report m_report{QStringLiteral("TqrfrmMissingAccounts")};
    report::ListRowSource m_rows;
    QString m_text;
};

// The account list as the accounts-list report prints it: each line, and after a line that
// is an account of the chart, a blank and its description.
QString describedAccountList(const QString& list, const QList<MissingAccount>& chart);

} // namespace orvel::ledger
