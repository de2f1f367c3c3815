/*
 * Runs the country and province controls of an address, where the country's position in its list
 * decides which of three province controls is visible. Stored values come in through show() and go
 * out through country() and province(), while the lists display translated names and carry the
 * stored ones as item data. The current kind is the shared state: it must be switched along with
 * the country, since reading the province depends on it. Only user actions emit changed(), so
 * filling the field from a record doesn't.
 */
#include "forms/placefield.h"

#include "forms/maskedit.h"
#include "foundation/countries.h"
#include "platform/texts.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace orvel {

namespace {

// A list of stored names under their names in the session's language. French lists go in
// the order of their French names (Allemagne under A); the first `fixed` entries stay first.
QComboBox* placeList(QWidget* parent, const char* name, const QStringList& stored, int fixed,
                     int minimumWidth) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    const TextLanguage language = sessionTextLanguage();
    const QStringList shown = placeNames(stored, language);
    // Sorts positions rather than names, so each shown name stays paired with its stored one. With
    // two fixed entries, then France and Germany, the French order becomes 0, 1, 3, 2, as
    // Allemagne comes before France.
    QList<qsizetype> order(stored.size());
    std::iota(order.begin(), order.end(), 0);
    if (language == TextLanguage::French) {
        QCollator collator{QLocale(QLocale::French, QLocale::Canada)};
        // The limit keeps the start of the sort inside a list shorter than `fixed`.
        const auto from = order.begin() + std::min<qsizetype>(fixed, order.size());
        std::stable_sort(from, order.end(), [&](qsizetype a, qsizetype b) {
            return collator.compare(shown[a], shown[b]) < 0;
        });
    }
    for (qsizetype i : order)
        list->addItem(shown[i], stored[i]);
    list->setMaxVisibleItems(20);
    if (minimumWidth > 0)
        list->setMinimumWidth(minimumWidth);
    return list;
}

} // namespace

TPlaceField::TPlaceField(QWidget* parent, Layout layout)
    : QObject(parent), m_layout(std::move(layout)) {
    // Fixing two entries keeps Canada at index 0 and the United States at index 1 even in French;
    // show() and countryChosen() test those positions.
    m_country =
        placeList(parent, m_layout.countryBox, m_layout.countries, 2, m_layout.countryWidth);
    m_provinces =
        placeList(parent, m_layout.provinceList, setupProvinces(), 0, m_layout.provinceWidth);
    m_states = placeList(parent, m_layout.stateList, usStates(), 0, m_layout.provinceWidth);
    m_other = new TVeltranaMaskEdit(parent);
    m_other->setObjectName(QString::fromLatin1(m_layout.otherBox));
    m_other->setMaxLength(m_layout.otherLength);
    if (m_layout.otherWidth > 0)
        m_other->setFixedWidth(m_layout.otherWidth);
    else
        m_other->setMinimumWidth(m_layout.provinceWidth);
    m_line = new QHBoxLayout;
    m_line->setSpacing(4);
    // Skips the country box, which the screen places on its own.
    for (QWidget* w : controls().mid(1))
        m_line->addWidget(w);
    m_line->addStretch();
    showKind(Kind::Other);

    // activated fires only for a choice by the user. The province controls are switched before
    // changed() goes out, so listeners read a country and a province that belong together.
    connect(m_country, &QComboBox::activated, this, [this] {
        countryChosen();
        emit changed();
    });
    for (QComboBox* list : {m_provinces, m_states})
        connect(list, &QComboBox::activated, this, &TPlaceField::changed);
    connect(m_other, &QLineEdit::textEdited, this, &TPlaceField::changed);
}

QList<QWidget*> TPlaceField::controls() const {
    return {m_country, m_provinces, m_states, m_other};
}

void TPlaceField::chainTabs(QWidget* before, QWidget* after) const {
    QList<QWidget*> chain = controls();
    chain.prepend(before);
    chain.append(after);
    // Links neighbouring pairs: four controls between `before` and `after` make five links. Hidden
    // controls are linked too, so the order holds whichever one is visible.
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

void TPlaceField::setEnabled(bool enabled) {
    // Covers the hidden controls as well, so that one revealed later by a change of country has
    // the right state.
    for (QWidget* w : controls())
        w->setEnabled(enabled);
}

void TPlaceField::showKind(Kind kind) {
    m_kind = kind;
    m_provinces->setVisible(kind == Kind::Provinces);
    m_states->setVisible(kind == Kind::States);
    m_other->setVisible(kind == Kind::Other);
}

// Tries an exact match first, then one that ignores case. With no match, the list has no selection
// and its placeholder carries the value, which stored() hands back unchanged.
void TPlaceField::select(QComboBox* list, const QString& value) {
    int at = list->findData(value);
    for (int i = 0; at < 0 && i < list->count(); ++i)
        if (list->itemData(i).toString().compare(value, Qt::CaseInsensitive) == 0)
            at = i;
    list->setCurrentIndex(at);
    list->setPlaceholderText(at < 0 ? value : QString());
}

QString TPlaceField::stored(const QComboBox* list) {
    return list->currentIndex() >= 0 ? list->currentData().toString() : list->placeholderText();
}

void TPlaceField::show(const QString& country, const QString& province) {
    select(m_country, country);
    const int at = m_country->currentIndex();
    // A country that isn't in the list has index -1 and gets the typed box, like the countries
    // after the first two.
    showKind(at == 0 ? Kind::Provinces : at == 1 ? Kind::States : Kind::Other);
    // The controls not in use are emptied, so a province from the previous record can't reappear
    // when the country changes.
    select(m_provinces, m_kind == Kind::Provinces ? province : QString());
    select(m_states, m_kind == Kind::States ? province : QString());
    const QString typed = m_kind == Kind::Other ? province : QString();
    // The text is set only when it differs, so that the record shown again while the user
    // types leaves the cursor where it is.
    if (m_other->Text() != typed)
        m_other->SetText(typed);
}

void TPlaceField::countryChosen() {
    const int at = m_country->currentIndex();
    m_country->setPlaceholderText(QString());
    // Must be read before showKind(), because province() picks its control by the current kind.
    // With keepTypedProvince set, going from Canada with Ontario selected to France leaves Ontario
    // in the box.
    const QString kept = m_layout.keepTypedProvince ? province() : QString();
    showKind(at == 0 ? Kind::Provinces : at == 1 ? Kind::States : Kind::Other);
    // Canada and the United States show their list on its first entry, which is what a save
    // stores unless the user picks another.
    select(m_provinces, QString());
    // Selecting an empty value also clears the greyed text of an unlisted province, which setting
    // the index alone would leave behind.
    select(m_states, QString());
    m_provinces->setCurrentIndex(m_kind == Kind::Provinces ? 0 : -1);
    m_states->setCurrentIndex(m_kind == Kind::States ? 0 : -1);
    m_other->SetText(m_kind == Kind::Other ? kept : QString());
}

QString TPlaceField::country() const {
    return stored(m_country);
}

QString TPlaceField::province() const {
    switch (m_kind) {
    case Kind::Provinces:
        return stored(m_provinces);
    case Kind::States:
        return stored(m_states);
    case Kind::Other:
        break;
    }
    return m_other->Text();
}

// Gives a listed province under its displayed name, which in a French session can differ from the
// stored name province() returns.
QString TPlaceField::provinceShown() const {
    switch (m_kind) {
    case Kind::Provinces:
        return m_provinces->currentText();
    case Kind::States:
        return m_states->currentText();
    case Kind::Other:
        break;
    }
    return m_other->Text();
}

} // namespace orvel
