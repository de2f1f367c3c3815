#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QWidget;

namespace orvel {

class TVeltranaMaskEdit;

// An address's country and province: a country box, and on the line below the province,
// chosen from Canada's provinces and territories or the United States' states, typed in a box
// for any other country. The lists show the names in the session's language (placeNames);
// what the field is given and gives back are the stored names, English ones, on which the
// tax and postal code rules key. A stored value the lists do not hold (kept by an earlier
// version, or typed for another country) is shown greyed in its list and given back as it
// was until the user chooses another.
class TPlaceField : public QObject {
    Q_OBJECT
public:
    struct Layout {
        // The controls' object names: the country box, Canada's list, the states' list and
        // the box of any other country's province.
        const char *countryBox, *provinceList, *stateList, *otherBox;
        // The stored names of the country list: Canada first, the United States second.
        QStringList countries;
        int otherLength = 40; // the longest province typed
        int otherWidth = 220; // 0: as wide as the lists
        int countryWidth = 0; // the least widths of the country box and the province's
        int provinceWidth = 0;
        // A country other than Canada and the United States keeps the province shown.
        bool keepTypedProvince = false;
    };

    TPlaceField(QWidget* parent, Layout layout);

    QComboBox* countryBox() const { return m_country; }
    QComboBox* provinceList() const { return m_provinces; }
    QComboBox* stateList() const { return m_states; }
    TVeltranaMaskEdit* otherBox() const { return m_other; }
    // The province's controls side by side (one shows at a time), then a stretch.
    QHBoxLayout* provinceLine() const { return m_line; }
    // The controls in the order the keyboard goes through them.
    QList<QWidget*> controls() const;
    // Tab goes from `before` through the controls to `after`.
    void chainTabs(QWidget* before, QWidget* after) const;
    void setEnabled(bool enabled);

    // Shows stored values (the list of the country, its province selected).
    void show(const QString& country, const QString& province);
    // The stored values of what is shown.
    QString country() const;
    QString province() const;
    // The province as its control shows it.
    QString provinceShown() const;

signals:
    // The user chose a country or a province, or typed a province.
    void changed();

private:
    enum class Kind { Provinces, States, Other };
    void countryChosen();
    void showKind(Kind kind);
    // Selects the stored `value` in `list`; one it does not hold is its greyed text.
    static void select(QComboBox* list, const QString& value);
    static QString stored(const QComboBox* list);

    Layout m_layout;
    QComboBox *m_country, *m_provinces, *m_states;
    TVeltranaMaskEdit* m_other;
    QHBoxLayout* m_line;
    Kind m_kind = Kind::Other;
};

} // namespace orvel
