/*
 * Checks the evaluator for typed formulas against one table of formulas with known values and one
 * of formulas that must fail. Names in a formula are resolved through a callback, here a small
 * fixed set of variables. A failure of any kind, be it syntax, an unknown name or arithmetic,
 * comes back as an empty optional.
 */
#include "foundation/formula.h"

#include <QMap>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// P1 = 20, C = 4, Z = 10; CA answers no value (layer quantities summing to 0); M is known to
// the price change but has no value.
std::optional<double> formulaTestVariables(const QString& name) {
    // The keys are upper case and the map is case-sensitive, so "p1" is found only because the
    // evaluator passes names on in upper case. E is a variable too, although the same letter marks
    // an exponent within a number such as 1.5E2.
    static const QMap<QString, double> values{{"P1", 20}, {"C", 4}, {"Z", 10}, {"E", 3}};
    if (values.contains(name))
        return values.value(name);
    return std::nullopt;
}

} // namespace

TEST(Formula, EvaluatesTheTableOfCases) {
    struct Case {
        const char* text;
        double value;
    };
    // The table fixes the precedence rules: ^ groups from the right, so 2^3^2 is 2^9 = 512, and it
    // binds tighter than a leading minus, so -2^2 is -4. MOD keeps the sign of the left operand,
    // and ROUND takes halves away from zero: 2.5 gives 3 and -1.5 gives -2.
    for (const Case& c : {
             Case{"SQR(3)", 9},
             Case{"7 MOD 3", 1},
             Case{"7.5 mod 2", 1.5},
             Case{"-7 MOD 3", -1},
             Case{"p1*0.9", 18},
             Case{"P1*0.9", 18},
             Case{"1+2*3", 7},
             Case{"(1+2)*3", 9},
             Case{"2^3^2", 512},
             Case{"-2^2", -4},
             Case{"2*-3", -6},
             Case{"--2", 2},
             Case{"+2", 2},
             Case{"10/4", 2.5},
             Case{"1.5E2", 150},
             Case{"1.5e-2", 0.015},
             Case{"2E+3", 2000},
             Case{".5*4", 2},
             Case{"ROUND(1.5)", 2},
             Case{"round(2.5)", 3},
             Case{"ROUND(-1.5)", -2},
             Case{"ROUND(0.49)", 0},
             Case{"TRUNC(1.5)", 1},
             Case{"TRUNC(-1.5)", -1},
             Case{"Round(Z*1.333)", 13},
             Case{"ABS(-3)", 3},
             Case{"SQRT(16)", 4},
             Case{"EXP(0)", 1},
             Case{"LN(EXP(2))", 2},
             Case{"COS(0)+SIN(0)", 1},
             Case{"ATAN(1)*4", M_PI},
             Case{"  C + e ", 7},
             Case{"c*(1+0.25)", 5},
         }) {
        SCOPED_TRACE(c.text);
        const std::optional<double> v = evaluateFormula(c.text, formulaTestVariables);
        ASSERT_TRUE(v.has_value());
        EXPECT_NEAR(*v, c.value, 1e-12);
    }
}

TEST(Formula, FailsOnSyntaxUnknownNamesAndArithmeticErrors) {
    // Results too large for a double, such as EXP(1000) or 10^1000, count as failures and never
    // come back as infinity.
    for (const char* text : {
             "",      "   ",       "1/0",     "5 MOD 0", "LN(0)",  "SQRT(-1)", "Q*2",  "M",
             "M*2",   "CA+1",      "P2",      "1+",      "(1+2",   "1+2)",     "2 3",  "*2",
             "ROUND", "ROUND 2",   "FOO(2)",  "P1(2)",   "1E",     "1E12345",  "1..2", ".",
             "MOD 3", "EXP(1000)", "10^1000", "1,5",     "P1 % 2", "SQR()",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(evaluateFormula(text, formulaTestVariables).has_value());
    }
    // No variables at all: every name is unknown.
    EXPECT_FALSE(evaluateFormula("P1", {}).has_value());
    // An empty callback is accepted as long as the formula names no variable.
    EXPECT_EQ(evaluateFormula("2*3", {}), 6.0);
}
