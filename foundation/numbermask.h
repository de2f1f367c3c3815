#pragma once

#include "foundation/currency.h"

#include <QString>

namespace orvel {

// The number masks of report expressions and formatted amounts ("$#,###,##0.00",
// "#,##0.00;(#,##0.00);Zero"): up to three sections (positive; negative; zero) split by
// ";", "0" a digit always shown, "#" a digit shown when significant, "." the decimal point,
// "," anywhere in the integer part switches on thousands grouping, text in single or double
// quotes and any other character printed as it stands. Values round half away from zero to
// the mask's decimals, on the decimal value (2.675 with "0.00" gives "2.68"). A negative
// value with no negative section gets a leading "-", unless it rounds to zero. An empty
// mask gives the plain shortest text of the value.
struct NumberSeparators {
    QChar decimal = u'.';
    QChar thousands = u',';
};

QString formatNumberMask(const QString& mask, double value, NumberSeparators seps = {});
QString formatNumberMask(const QString& mask, Currency value, NumberSeparators seps = {});
// The same on a decimal text ("-1234.5678"); text that is not a number is returned as is.
QString formatNumberMaskDecimal(const QString& mask, const QString& decimalText,
                                NumberSeparators seps = {});

} // namespace orvel
