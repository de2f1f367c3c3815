/*
 * Collects the rows of Messages, with trimmed keys and the texts as stored, and hands them to
 * putProgramTexts in one call; without the table it returns 0 and leaves putProgramTexts uncalled.
 */
#include "foundation/texts.h"

#include "foundation/connection.h"

#include <QSqlQuery>

namespace orvel {

int loadProgramTexts(Connection& languages) {
    if (!languages.tableExists(QStringLiteral("Messages")))
        return 0;
    std::vector<ProgramText> rows;
    QSqlQuery q = languages.exec(QStringLiteral("SELECT MsgKey, en, fr, enu FROM Messages"));
    while (q.next())
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString(),
                        q.value(2).toString(), q.value(3).toString()});
    putProgramTexts(rows);
    return static_cast<int>(rows.size());
}

} // namespace orvel
