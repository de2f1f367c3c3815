#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace orvel {

// The value of a variable of a formula: the name comes upper-cased; nothing means the name is
// unknown (or has no value now), which makes the whole evaluation fail.
using FormulaVariables = std::function<std::optional<double>(const QString& name)>;

// Evaluates a price or price-change formula: numbers (a decimal point, an exponent "E" with an
// optional sign and up to four digits), + - * / ^, unary minus and plus, parentheses, the
// operator MOD and the functions ABS, ATAN, COS, EXP, LN, ROUND, SIN, SQR (the square), SQRT
// and TRUNC; names (a letter, then letters, digits or underscores) without regard to case;
// every other name is asked of `variables`.
//
// Precedence, loosest first: + -; * / MOD; unary minus; ^ (right to left), so -2^2 is -4 and
// 2^3^2 is 512. ROUND takes halves away from zero (ROUND(2.5) = 3, ROUND(-1.5) = -2); TRUNC
// drops the fraction; a MOD b keeps the sign of a (7.5 MOD 2 = 1.5).
//
// Nothing is returned for an empty text, a syntax error, an unknown name, a function name
// without its parenthesised argument, or an arithmetic error (division or MOD by zero, LN of
// a value not above 0, SQRT of a negative value, a result that is not finite).
std::optional<double> evaluateFormula(const QString& text, const FormulaVariables& variables);

} // namespace orvel

namespace orvel {

// A formula's value as the formula tests show it: grouped by thousands, three decimals
// ("1,234.500").
QString formatFormulaValue(double value);

} // namespace orvel
