/*
 * Checks the wording that amountInWords gives an amount, in French and English and in its Cheque
 * and ListCreation forms. The tests build a setting, send an amount through words() and compare
 * the text; the last one looks at the optional itself to tell a refused amount from an accepted
 * one. The currency words uw, cw and c0 differ from one another, so the expected texts show which
 * was used and where.
 */
#include "payables/amountwords.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// English words as the message lines give them, with their own blanks.
NumberWords testEnglish() {
    // The position of a word is its meaning: with the filler in front, ONE to NINETEEN stand at 1
    // to 19, the second TEN to NINETY at 20 to 28, and the refusal text and joining words at 29 to
    // 33.
    QStringList lines{"ONE",      "TWO",       "THREE",   "FOUR",    "FIVE",           "SIX",
                      "SEVEN",    "EIGHT",     "NINE",    "TEN",     "ELEVEN",         "TWELVE",
                      "THIRTEEN", "FOURTEEN",  "FIFTEEN", "SIXTEEN", "SEVENTEEN",      "EIGHTEEN",
                      "NINETEEN", "TEN",       "TWENTY",  "THIRTY",  "FORTY",          "FIFTY",
                      "SIXTY",    "SEVENTY",   "EIGHTY",  "NINETY",  "NOT NEGOTIABLE", " MILLION",
                      " HUNDRED", " THOUSAND", " AND "};
    lines.prepend(QStringLiteral("unused"));
    return englishNumberWords(lines, 1);
}

AmountWordsSetting setting(bool french, AmountWordsForm form = AmountWordsForm::Cheque) {
    AmountWordsSetting s;
    s.french = french;
    s.english = testEnglish();
    s.currency = {QStringLiteral("uw"), QStringLiteral("cw")};
    s.centsOnlyWord = QStringLiteral("c0");
    s.form = form;
    return s;
}

// A refused amount becomes a text that no case expects, so it shows up as a failed comparison.
QString words(const char* amount, const AmountWordsSetting& s) {
    return amountInWords(test::money(amount), s).value_or(QStringLiteral("<refused>"));
}

} // namespace

// Vingt takes "et" before a final Un but not before Mille: 21 gives Vingt et Un, 21000 Vingt Un
// Mille. Cents alone end in the word Cents, not in the setting's c0, and zero gives an empty text,
// not a refusal.
TEST(AmountInWords, FrenchIsWrittenWithSingleBlanks) {
    const struct {
        const char* amount;
        const char* text;
    } cases[] = {
        {"21", "Vingt et Un uw"},
        {"75.50", "Soixante-Quinze uw et 50 cw"},
        {"80", "Quatre-vingt uw"},
        {"91", "Quatre-vingt-Onze uw"},
        {"200", "Deux Cents uw"},
        {"100", "Cent uw"},
        {"1000", "Mille uw"},
        {"100000", "Cent Mille uw"},
        // After hundreds of thousands the one of the thousands is written.
        {"101000", "Cent Un Mille uw"},
        {"21000", "Vingt Un Mille uw"},
        {"71000000", "Soixante-Onze Million uw"},
        {"100000000", "Cent Million uw"},
        {"300000000", "Trois Cents Million uw"},
        {"0.45", "45 Cents"},
        {"0", ""},
        {"-5", "Non N\u00e9gociable"},
        {"999999999.99", "Neuf Cents Quatre-vingt-Dix-neuf Million Neuf Cents "
                         "Quatre-vingt-Dix-neuf Mille Neuf Cents Quatre-vingt-Dix-neuf uw et 99 "
                         "cw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(words(c.amount, setting(true)), QString::fromUtf8(c.text));
    }
}

// AND comes between the hundreds and a rest of ten or more: 115 has it, 105 and 42 do not. Cents
// are figures without a leading zero, so .07 is written 7.
TEST(AmountInWords, EnglishJoinsTensWithAndOnlyAfterOtherWords) {
    const struct {
        const char* amount;
        const char* text;
    } cases[] = {
        {"105", "ONE HUNDRED FIVE uw"},
        {"115", "ONE HUNDRED AND FIFTEEN uw"},
        {"15", "FIFTEEN uw"},
        {"42", "FORTY TWO uw"},
        {"142.07", "ONE HUNDRED AND FORTY TWO uw AND 7 cw"},
        {"229.95", "TWO HUNDRED AND TWENTY NINE uw AND 95 cw"},
        {"1000", "ONE THOUSAND uw"},
        {"12300", "TWELVE THOUSAND THREE HUNDRED uw"},
        {"200000", "TWO HUNDRED THOUSAND uw"},
        {"3000000", "THREE MILLION uw"},
        {"0.45", "45 c0"},
        {"0.00", ""},
        {"-5", "NOT NEGOTIABLE"},
        // Rounded to cents first.
        {"10.005", "TEN uw AND 1 cw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(words(c.amount, setting(false)), QString::fromUtf8(c.text));
    }
}

// This form cuts the cents where the cheque form rounds them: 0.299 gives 29, while 10.005 above
// became 10.01. An amount below one ends in cw, not in c0 or Cents.
TEST(AmountInWords, TheListCreationWriterDiffers) {
    const AmountWordsSetting en = setting(false, AmountWordsForm::ListCreation);
    const AmountWordsSetting fr = setting(true, AmountWordsForm::ListCreation);
    // Zero cannot be paid.
    EXPECT_EQ(words("0", en), "NOT NEGOTIABLE");
    EXPECT_EQ(words("0", fr), "Non N\u00e9gociable");
    // Cents as stored, from exact cents: 0.29 is 29.
    EXPECT_EQ(words("0.29", en), "29 cw");
    EXPECT_EQ(words("0.299", en), "29 cw");
    EXPECT_EQ(words("0.29", fr), "29 cw");
    EXPECT_EQ(words("1.299", en), "ONE uw AND 29 cw");
    EXPECT_EQ(words("21", fr), "Vingt et Un uw");
}

// The limit is nine digits before the point. Beyond it the optional is empty, unlike a negative
// amount, which still gives the not-negotiable text.
TEST(AmountInWords, AmountsOfTenDigitsAreRefused) {
    for (bool french : {false, true}) {
        EXPECT_FALSE(amountInWords(test::money("1000000000"), setting(french)));
        EXPECT_TRUE(amountInWords(test::money("999999999.99"), setting(french)));
        EXPECT_FALSE(amountInWords(test::money("1000000000"),
                                   setting(french, AmountWordsForm::ListCreation)));
    }
}
