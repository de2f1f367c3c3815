#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace orvel::report {

// What the report engine reads its rows from: a cursor over rows with fields by name.
// A dataset, a query or a list in memory feeds a report through a small adapter.
class RowSource {
public:
    virtual ~RowSource() = default;
    // Back to the first row (a master-detail source filters on its master here).
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    // The value of a field of the current row; an unknown field gives an invalid QVariant.
    virtual QVariant value(const QString& field) const = 0;
    virtual QStringList fieldNames() const = 0;
    // The values of the current row in the order of fieldNames(). A source that holds its row
    // as such a list gives it without looking each name up.
    virtual QVariantList values() const {
        QVariantList row;
        for (const QString& f : fieldNames())
            row << value(f);
        return row;
    }
};

// Rows held in memory: the fixtures of tests and small reports built from computed lists.
class ListRowSource : public RowSource {
public:
    ListRowSource() = default;
    explicit ListRowSource(QStringList fields, std::vector<QVariantList> rows = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows)) {}
    void addRow(QVariantList row) { m_rows.push_back(std::move(row)); }
    void first() override { m_pos = 0; }
    void next() override {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(const QString& field) const override {
        const int i = m_fields.indexOf(field, 0);
        if (i < 0) {
            for (int k = 0; k < m_fields.size(); ++k)
                if (m_fields[k].compare(field, Qt::CaseInsensitive) == 0)
                    return cell(k);
            return {};
        }
        return cell(i);
    }
    QStringList fieldNames() const override { return m_fields; }
    std::size_t rowCount() const { return m_rows.size(); }

private:
    QVariant cell(int i) const {
        if (eof() || i >= m_rows[m_pos].size())
            return {};
        return m_rows[m_pos].at(i);
    }
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    std::size_t m_pos = 0;
};

// A copy of one row's values: what a group footer prints after the cursor has moved on.
// Taking the rows of one source in turn reads its field names once; the values come from the
// source's `values`.
class RowSnapshot : public RowSource {
public:
    RowSnapshot() = default;
    explicit RowSnapshot(const RowSource& source) { take(source); }
    // The current row of `source`. The names are read again only from another source.
    void take(const RowSource& source) {
        if (!m_names || m_source != &source) {
            auto names = std::make_shared<Names>();
            names->fields = source.fieldNames();
            for (int i = 0; i < names->fields.size(); ++i)
                names->byName.insert(names->fields[i].toLower(), i);
            m_names = std::move(names);
            m_source = &source;
        }
        m_values = source.values();
    }
    void first() override {}
    void next() override {}
    bool eof() const override { return false; }
    QVariant value(const QString& field) const override {
        if (!m_names)
            return {};
        const int i = m_names->byName.value(field.toLower(), -1);
        return i < 0 ? QVariant() : m_values.value(i);
    }
    QStringList fieldNames() const override { return m_names ? m_names->fields : QStringList(); }

private:
    struct Names {
        QStringList fields;
        QHash<QString, int> byName; // lower-case name -> position in the values
    };
    std::shared_ptr<const Names> m_names;
    const RowSource* m_source = nullptr;
    QVariantList m_values;
};

} // namespace orvel::report
