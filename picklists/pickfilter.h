#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvel {

class Dataset;

// The filter of a pick list: a text looked for, case-sensitively, in the value of the
// column the column chooser names, and for some lists an active/inactive choice on the
// list's inactive column. The condition is evaluated in memory on the rows read; typed
// text never reaches SQL.
//
// The list's controls (text, column chooser, active chooser) can change at any time; the
// rows shown change only when the rows are read again: when the dataset opens, when
// filtering is switched on from off, when it is switched off, and when a command reads
// again. A read takes the controls as they are at that moment.
class PickFilter {
public:
    enum class Kind {
        Active, // column table and active/inactive chooser: both parts must hold
        Simple, // a column, no active part: nothing passes without a column and a text
    };
    enum ActiveChoice { Active = 0, Inactive = 1, All = 2 };

    PickFilter() = default;
    // columns: for each chooser item after "None", the column(s) it looks at.
    PickFilter(Kind kind, QList<QStringList> columns, QString inactiveColumn = QString());

    Kind kind() const { return m_kind; }
    const QList<QStringList>& columns() const { return m_columns; }
    const QString& inactiveColumn() const { return m_inactive; }

    // The controls: chooser item 0 is "None", -1 no choice.
    QString text;
    int columnItem = 0;
    int activeItem = Active;

    // The condition is attached to the dataset and the switch is on.
    bool attached = true;
    bool filtering = false;

    // Ties the filter to the dataset it decides for.
    void bind(Dataset* dataset) { m_dataset = dataset; }
    // Opens the dataset, reading through the condition when it is attached and on.
    void open();
    // Switches filtering; reads again only when the switch changes.
    void setFiltering(bool on);
    // Reads the rows again with the controls as they are now.
    void reread();
    // Refresh: the condition detached, filtering off, every row read again from the
    // database.
    void refreshAll();

    // The condition for the dataset's current row, with the controls of the last read.
    bool accepts(const Dataset& row) const;
    // The condition for explicit values (the text part on one column's text).
    static bool textMatches(const QString& value, const QString& text) {
        return value.contains(text, Qt::CaseSensitive);
    }

private:
    struct Applied {
        QString text;
        int columnItem = 0;
        int activeItem = Active;
    };
    void apply();

    Kind m_kind = Kind::Simple;
    QList<QStringList> m_columns;
    QString m_inactive;
    Dataset* m_dataset = nullptr;
    Applied m_applied;
};

} // namespace orvel
