#pragma once

#include "foundation/currency.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::payables {

// The words a cheque amount is written with. units[1..9] say one to nine, teens[0..9] ten to
// nineteen, tens[2..9] the tens (tens[1] is never used); index 0 of units and tens is empty.
// The scale words and the joining word carry their own blanks: they are appended as they are.
struct NumberWords {
    std::array<QString, 10> units;
    std::array<QString, 10> teens;
    std::array<QString, 10> tens;
    QString notNegotiable; // the text of an amount that cannot be paid
    QString million;
    QString hundred;
    QString thousand;
    QString joining;
};

// The English words of the cheque screen's message lines, from line `first` on: units one to
// nine, ten to nineteen, the tens, the not-negotiable text, MILLION, HUNDRED, THOUSAND and AND
// (33 lines). Missing lines give empty words.
NumberWords englishNumberWords(const QStringList& lines, int first);
// Where those words begin: in the lines of the cheque being edited, and in the lines of the
// cheque-list creation.
inline constexpr int ChequeWordsFirstLine = 14;
inline constexpr int ListWordsFirstLine = 2;

// The unit and cent words of one of the company's five currencies (Ctrl_dollarsN, Ctrl_centsN).
struct CurrencyWords {
    QString unit;
    QString cent;
};
// The words of currencies 0 to 4 from ctrl.
std::array<CurrencyWords, 5> readCurrencyWords(Connection& company);

// Which of the two writers: the one of a cheque being edited, or the one of the list creation,
// which refuses a zero amount like a negative one and writes the cents-only case the same way
// in both languages.
enum class AmountWordsForm { Cheque, ListCreation };

// What an amount is written with.
struct AmountWordsSetting {
    bool french = false;
    NumberWords english;    // the words in English (French has its own)
    CurrencyWords currency; // the unit and cent words of the cheque's currency
    QString centsOnlyWord;  // the cent word of an amount below one unit (English)
    AmountWordsForm form = AmountWordsForm::Cheque;
};

// Amounts of this many units or more cannot be written (nine digits of whole units).
inline constexpr std::int64_t AmountWordsLimit = 1000000000;

// The amount written out in words, as printed on a cheque, with single blanks between the words
// and none at either end. Nothing when the amount is AmountWordsLimit or more.
std::optional<QString> amountInWords(Currency amount, const AmountWordsSetting& setting);

} // namespace orvel::payables
