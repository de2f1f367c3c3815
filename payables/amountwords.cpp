#include "payables/amountwords.h"

#include "foundation/connection.h"

#include <QSqlQuery>

namespace orvel::payables {

namespace {

// French words are the same whatever the language tables say.
const NumberWords& frenchWords() {
    static const NumberWords words = [] {
        NumberWords w;
        w.units = {QString(),
                   QStringLiteral("Un"),
                   QStringLiteral("Deux"),
                   QStringLiteral("Trois"),
                   QStringLiteral("Quatre"),
                   QStringLiteral("Cinq"),
                   QStringLiteral("Six"),
                   QStringLiteral("Sept"),
                   QStringLiteral("Huit"),
                   QStringLiteral("Neuf")};
        w.teens = {QStringLiteral("Dix"),      QStringLiteral("Onze"),
                   QStringLiteral("Douze"),    QStringLiteral("Treize"),
                   QStringLiteral("Quatorze"), QStringLiteral("Quinze"),
                   QStringLiteral("Seize"),    QStringLiteral("Dix-sept"),
                   QStringLiteral("Dix-huit"), QStringLiteral("Dix-neuf")};
        w.tens = {QString(),
                  QStringLiteral("Dix"),
                  QStringLiteral("Vingt"),
                  QStringLiteral("Trente"),
                  QStringLiteral("Quarante"),
                  QStringLiteral("Cinquante"),
                  QStringLiteral("Soixante"),
                  QStringLiteral("Soixante-"),
                  QStringLiteral("Quatre-vingt"),
                  QStringLiteral("Quatre-vingt-")};
        w.notNegotiable = QStringLiteral("Non N\u00e9gociable");
        w.million = QStringLiteral(" Million ");
        w.thousand = QStringLiteral(" Mille ");
        w.joining = QStringLiteral(" et ");
        return w;
    }();
    return words;
}

const QString Blank = QStringLiteral(" ");

// A group of hundreds in French: " Cent " for one hundred, " <n> Cents " above.
QString frenchHundreds(int digit) {
    if (digit == 1)
        return QStringLiteral(" Cent ");
    return Blank + frenchWords().units[digit] + QStringLiteral(" Cents ");
}

// The tens and units of a million or thousand group in French; seventy and ninety take the
// teens after their "Soixante-" and "Quatre-vingt-".
QString frenchTensOf(int tens, int units, const QString& scale) {
    const NumberWords& w = frenchWords();
    if (tens == 1)
        return Blank + w.teens[units] + scale;
    QString out = Blank + w.tens[tens];
    if (tens == 7 || tens == 9)
        return out + Blank + w.teens[units] + scale;
    return out + Blank + w.units[units] + scale;
}

QString french(const std::array<int, 9>& d) {
    const NumberWords& w = frenchWords();
    QString out;
    // Millions.
    if (d[8] > 0)
        out += frenchHundreds(d[8]);
    if (d[8] > 0 && d[7] == 0 && d[6] == 0)
        out += w.million;
    if (d[7] > 0)
        out += frenchTensOf(d[7], d[6], w.million);
    else if (d[6] > 0)
        out += Blank + w.units[d[6]] + w.million;
    // Thousands. One thousand alone is " Mille", but after hundreds of thousands the one is
    // written: 101 000 is " Cent  Un Mille ", not the same words as 100 000.
    if (d[5] > 0)
        out += frenchHundreds(d[5]);
    if (d[5] > 0 && d[4] == 0 && d[3] == 0)
        out += w.thousand;
    if (d[4] > 0)
        out += frenchTensOf(d[4], d[3], w.thousand);
    else if (d[3] == 1 && d[5] == 0)
        out += w.thousand;
    else if (d[3] > 0)
        out += Blank + w.units[d[3]] + w.thousand;
    // Hundreds, tens and units.
    if (d[2] > 0)
        out += frenchHundreds(d[2]);
    if (d[1] == 0) {
        out += Blank + w.units[d[0]];
    } else if (d[1] == 1) {
        out += Blank + w.teens[d[0]];
    } else {
        out += Blank + w.tens[d[1]];
        if (d[1] <= 6 && d[0] == 1)
            out += w.joining + w.units[d[0]];
        else if (d[1] == 7 || d[1] == 9)
            out += Blank + w.teens[d[0]];
        else
            out += Blank + w.units[d[0]];
    }
    return out;
}

// The tens and units of a million or thousand group in English.
QString englishTensOf(const NumberWords& w, int tens, int units, const QString& scale) {
    if (tens == 1)
        return Blank + w.teens[units] + scale;
    return Blank + w.tens[tens] + Blank + w.units[units] + scale;
}

QString english(const NumberWords& w, const std::array<int, 9>& d) {
    QString out;
    if (d[8] > 0)
        out += Blank + w.units[d[8]] + w.hundred;
    if (d[8] > 0 && d[7] == 0 && d[6] == 0)
        out += w.million;
    if (d[7] > 0)
        out += englishTensOf(w, d[7], d[6], w.million);
    else if (d[6] > 0)
        out += Blank + w.units[d[6]] + w.million;
    if (d[5] > 0)
        out += Blank + w.units[d[5]] + w.hundred;
    if (d[5] > 0 && d[4] == 0 && d[3] == 0)
        out += w.thousand;
    if (d[4] > 0)
        out += englishTensOf(w, d[4], d[3], w.thousand);
    else if (d[3] > 0)
        out += Blank + w.units[d[3]] + w.thousand;
    if (d[2] > 0)
        out += Blank + w.units[d[2]] + w.hundred;
    // Tens after other words are joined by AND ("ONE HUNDRED AND FIFTEEN"); units alone are not.
    const QString lead = out.isEmpty() ? Blank : w.joining;
    if (d[1] == 1) {
        out += lead + w.teens[d[0]];
    } else {
        if (d[1] > 1)
            out += lead + w.tens[d[1]];
        out += Blank + w.units[d[0]];
    }
    return out;
}

} // namespace

NumberWords englishNumberWords(const QStringList& lines, int first) {
    NumberWords w;
    for (int i = 1; i <= 9; ++i)
        w.units[i] = lines.value(first + i - 1);
    for (int i = 0; i <= 9; ++i)
        w.teens[i] = lines.value(first + 9 + i);
    for (int i = 1; i <= 9; ++i)
        w.tens[i] = lines.value(first + 19 + i - 1);
    w.notNegotiable = lines.value(first + 28);
    w.million = lines.value(first + 29);
    w.hundred = lines.value(first + 30);
    w.thousand = lines.value(first + 31);
    w.joining = lines.value(first + 32);
    return w;
}

std::array<CurrencyWords, 5> readCurrencyWords(Connection& company) {
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_dollars1, Ctrl_dollars2, Ctrl_dollars3, Ctrl_dollars4, Ctrl_dollars5, "
        "Ctrl_cents1, Ctrl_cents2, Ctrl_cents3, Ctrl_cents4, Ctrl_cents5 FROM ctrl "
        "ORDER BY Ctrl_record_no"));
    std::array<CurrencyWords, 5> out;
    if (q.next())
        for (int i = 0; i < 5; ++i)
            out[i] = {q.value(i).toString(), q.value(5 + i).toString()};
    return out;
}

namespace {
// The words as printed: single blanks between words, none at either end, none after a hyphen
// that joins two words ("Soixante-Quinze").
QString singleBlanks(const QString& words) {
    return words.simplified().replace(QStringLiteral("- "), QStringLiteral("-"));
}

std::optional<QString> writtenAmount(Currency amount, const AmountWordsSetting& setting);
} // namespace

std::optional<QString> amountInWords(Currency amount, const AmountWordsSetting& setting) {
    std::optional<QString> words = writtenAmount(amount, setting);
    if (words)
        *words = singleBlanks(*words);
    return words;
}

namespace {
std::optional<QString> writtenAmount(Currency amount, const AmountWordsSetting& setting) {
    const bool listCreation = setting.form == AmountWordsForm::ListCreation;
    const NumberWords& words = setting.french ? frenchWords() : setting.english;
    if (amount < Currency() || (listCreation && amount == Currency()))
        return words.notNegotiable;
    // The cheque writer rounds the amount to cents first; the list creation takes the cents as
    // stored. Either way whole units and cents come from one exact amount.
    const std::int64_t raw = listCreation ? amount.raw() : amount.roundedToCents().raw();
    const std::int64_t whole = raw / Currency::Scale;
    const std::int64_t cents = (raw % Currency::Scale) / 100;
    if (whole >= AmountWordsLimit)
        return std::nullopt;
    if (whole == 0 && cents == 0)
        return QString();
    const QString centDigits = QString::number(cents);
    if (whole == 0) {
        if (setting.french && !listCreation)
            return centDigits + QStringLiteral(" Cents");
        const QString word = listCreation ? setting.currency.cent : setting.centsOnlyWord;
        return centDigits + Blank + word;
    }
    std::array<int, 9> digits{};
    std::int64_t rest = whole;
    for (int i = 0; i < 9; ++i) {
        digits[i] = int(rest % 10);
        rest /= 10;
    }
    QString out = setting.french ? french(digits) : english(words, digits);
    out += Blank + setting.currency.unit;
    if (cents > 0)
        out += words.joining + Blank + centDigits + Blank + setting.currency.cent;
    return out;
}
} // namespace

} // namespace orvel::payables
