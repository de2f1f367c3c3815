/*
 * Adapts a dataset to the interface the data-aware controls use. Reads go straight to the
 * dataset's fields, and its row, state and reset signals are joined into the one `recordChanged`.
 * Writes go through `setText`, which passes typed amounts through the currency field's rules
 * first. Edit masks and money ranges are kept here, beside the dataset.
 */
#include "forms/datasetbinding.h"

#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"

namespace orvel {

DatasetBinding::DatasetBinding(Dataset& dataset, QObject* parent)
    : DataBinding(parent), m_dataset(dataset) {
    // The list can hold only signals of one signature, so the other two are connected separately.
    for (auto signal : {&Dataset::currentRowChanged, &Dataset::rowChanged}) {
        connect(&m_dataset, signal, this, [this] { emit recordChanged(); });
    }
    connect(&m_dataset, &Dataset::stateChanged, this, [this] { emit recordChanged(); });
    connect(&m_dataset, &Dataset::resetEnded, this, [this] { emit recordChanged(); });
}

DatasetBinding::~DatasetBinding() = default;

void DatasetBinding::setEditMask(const QString& field, const QString& mask) {
    // Keys are lower case, so a mask set for "Phone" is also found for "PHONE".
    m_masks[field.toLower()] = mask;
    emit recordChanged();
}

void DatasetBinding::setMoneyRange(const QString& field, double minValue, double maxValue) {
    m_ranges[field.toLower()] = {minValue, maxValue};
}

DataBinding::State DatasetBinding::state() const {
    switch (m_dataset.state()) {
    case Dataset::State::Inactive:
        return State::Inactive;
    case Dataset::State::Browse:
        return State::Browse;
    case Dataset::State::Edit:
        return State::Edit;
    case Dataset::State::Insert:
        return State::Insert;
    }
    return State::Inactive;
}

QVariant DatasetBinding::value(const QString& field) const {
    return m_dataset.field(field).value();
}

QString DatasetBinding::displayText(const QString& field) const {
    return m_dataset.field(field).displayText();
}

QString DatasetBinding::editText(const QString& field) const {
    return m_dataset.field(field).editText();
}

QString DatasetBinding::editMask(const QString& field) const {
    return m_masks.value(field.toLower());
}

Qt::Alignment DatasetBinding::alignment(const QString& field) const {
    return m_dataset.field(field).alignment();
}

QString DatasetBinding::inputCharacters(const QString& field) const {
    const Field& f = m_dataset.field(field);
    // A field with its own text handler may accept other characters, so its typing is not limited.
    if (f.OnSetText)
        return {};
    switch (f.type()) {
    case FieldType::Money:
        // An amount also takes the decimal comma French users type.
        return QStringLiteral("[0-9.,-]");
    case FieldType::Float:
        return QStringLiteral("[0-9.-]");
    case FieldType::Integer:
        return QStringLiteral("[0-9-]");
    default:
        return {};
    }
}

QString DatasetBinding::fieldCaption(const QString& field) const {
    return m_dataset.field(field).displayLabel();
}

void DatasetBinding::setText(const QString& field, const QString& text) {
    Field& f = m_dataset.field(field);
    if (f.type() == FieldType::Money && !f.OnSetText) {
        // A refusal names the field as the screen labels it.
        TVeltranaCurrencyField money(f.displayLabel());
        // A field without a range gets the default pair of 0 and 0, which means no limit.
        const auto range = m_ranges.value(field.toLower());
        money.MinValue = range.first;
        money.MaxValue = range.second;
        // Converted in a separate field first, so a text refused here leaves the dataset's field
        // as it was.
        money.SetAsString(text);
        // A null result clears the field and is not stored as an amount of zero.
        if (money.IsNull())
            f.clear();
        else
            f.setAsCurrency(money.AsCurrency());
    } else {
        f.setAsString(text);
    }
    emit recordChanged();
}

// Made on first request and owned by the binding, so grids that ask for it share one model.
QAbstractItemModel* DatasetBinding::model() {
    if (!m_model)
        m_model = new DatasetModel(m_dataset, this);
    return m_model;
}

} // namespace orvel
