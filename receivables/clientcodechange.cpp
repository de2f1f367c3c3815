#include "receivables/clientcodechange.h"

#include "foundation/connection.h"
#include "foundation/openitems.h"

#include <iterator>

namespace orvel::receivables {

namespace {

// One rewrite of a change of code: `column` of `table` from the old code to the new one,
// `also` setting further columns from the new code (bound in the order written), on the rows
// `where` keeps besides.
struct CodeColumn {
    const char* table;
    const char* column;
    const char* also = "";
    const char* where = "";
};

// In this order: the client file first, then every table naming the client.
constexpr CodeColumn CodeColumns[] = {
    {"cli", "Cli_code"},
    {"CliCon", "CliCon_Client"},
    {"car", "Car_client", ", Car_CliSort = ?"},
    {"carh", "Car_client", ", Car_CliSort = ?"},
    {"arori", "Client"},
    {"crorihdr", "Client"},
    {"croridet", "Client"},
    {"fahdr", "Fahdr_client"},
    {"fahdra", "Fahdra_client"},
    {"faps", "Faps_client"},
    {"ivserout", "Ivserout_client"},
    {"svstatc", "Svstatc_client"},
    {"svstatcp", "Svstatcp_client"},
    {"fapkey", "Fapkey_client"},
    {"FaCylinder", "FaCylinder_Client"},
    {"FaCylinderH", "FaCylinder_Client"},
    {"cfahdr", "Fahdr_client"},
    // Where another client's bills, or the client's own documents, go.
    {"cli", "Cli_charge_to"},
    {"fahdr", "Fahdr_charge_to"},
    {"fahdra", "Fahdra_charge_to"},
    {"cfahdr", "Fahdr_charge_to"},
    {"EMailClientTrace", "EMailClient"},
    // Receipt deposits name their client; other rows name suppliers and employees.
    {"concil", "Concil_fou_cli_emp", "", " AND Concil_type = 1"},
};

int countOf(Connection& company, const QString& code) {
    return company.scalar(QStringLiteral("SELECT COUNT(*) FROM cli WHERE Cli_code = ?"), {code})
        .toInt();
}

} // namespace

QString clientNameOf(Connection& company, const QString& code) {
    return company.scalar(QStringLiteral("SELECT Cli_name FROM cli WHERE Cli_code = ?"), {code})
        .toString();
}

ClientCodeChange checkClientCodeChange(Connection& company, const QString& oldCode,
                                       const QString& newCode) {
    if (countOf(company, oldCode) == 0)
        return ClientCodeChange::OldCodeMissing;
    if (newCode.trimmed().isEmpty())
        return ClientCodeChange::NewCodeEmpty;
    if (countOf(company, newCode) > 0)
        return ClientCodeChange::NewCodeTaken;
    return ClientCodeChange::Changed;
}

int clientCodeTableCount() {
    return int(std::size(CodeColumns));
}

ClientCodeChange changeClientCode(Connection& company, const QString& oldCode,
                                  const QString& newCode,
                                  const std::function<void(int, int)>& progress) {
    Transaction transaction(company);
    if (const ClientCodeChange refusal = checkClientCodeChange(company, oldCode, newCode);
        refusal != ClientCodeChange::Changed)
        return refusal;
    const QString sortKey = openItemSortKey(newCode);
    int done = 0;
    for (const CodeColumn& c : CodeColumns) {
        QVariantList values{newCode};
        if (*c.also)
            values << sortKey;
        values << oldCode;
        company.exec(QStringLiteral("UPDATE %1 SET %2 = ?%3 WHERE %2 = ?%4")
                         .arg(QLatin1String(c.table), QLatin1String(c.column),
                              QLatin1String(c.also), QLatin1String(c.where)),
                     values);
        if (progress)
            progress(++done, clientCodeTableCount());
    }
    transaction.commit();
    return ClientCodeChange::Changed;
}

} // namespace orvel::receivables
