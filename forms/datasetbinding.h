#pragma once

#include "forms/databinding.h"
#include "foundation/dataset.h"

#include <QHash>
#include <QPair>

namespace orvel {

class DatasetModel;

// Binds the data-aware controls to a dataset. Money fields take typed text through the
// currency field's rules (trailing minus, cents with halves to even, the field's range).
class DatasetBinding : public DataBinding {
    Q_OBJECT
public:
    explicit DatasetBinding(Dataset& dataset, QObject* parent = nullptr);
    ~DatasetBinding() override;
    Dataset& dataset() const { return m_dataset; }

    // The edit mask of a field's edits (the dataset's fields carry none).
    void setEditMask(const QString& field, const QString& mask);
    // The range of a money field (both 0: no limit).
    void setMoneyRange(const QString& field, double minValue, double maxValue);

    State state() const override;
    bool canModify() const override { return m_dataset.canModify(); }
    bool bof() const override { return m_dataset.bof(); }
    bool eof() const override { return m_dataset.eof(); }
    QVariant value(const QString& field) const override;
    QString displayText(const QString& field) const override;
    QString editText(const QString& field) const override;
    QString editMask(const QString& field) const override;
    Qt::Alignment alignment(const QString& field) const override;
    // Amounts and numbers take digits, the point and a minus sign only.
    QString inputCharacters(const QString& field) const override;
    QString fieldCaption(const QString& field) const override;
    void setText(const QString& field, const QString& text) override;

    void first() override { m_dataset.first(); }
    void prior() override { m_dataset.prior(); }
    void next() override { m_dataset.next(); }
    void last() override { m_dataset.last(); }
    void insert() override { m_dataset.insert(); }
    void remove() override { m_dataset.remove(); }
    void edit() override { m_dataset.edit(); }
    void cancel() override { m_dataset.cancel(); }
    void refresh() override { m_dataset.refresh(); }

    QAbstractItemModel* model() override;
    int currentRow() const override { return m_dataset.currentRow(); }
    void setCurrentRow(int row) override { m_dataset.setRecNo(row + 1); }

protected:
    void doPost() override { m_dataset.post(); }

private:
    Dataset& m_dataset;
    DatasetModel* m_model = nullptr;
    QHash<QString, QString> m_masks;
    QHash<QString, QPair<double, double>> m_ranges;
};

} // namespace orvel
