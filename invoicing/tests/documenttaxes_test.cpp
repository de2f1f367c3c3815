/*
 * Checks the tax arithmetic of invoices with hand-computed amounts: province lookup, line amounts,
 * taxes on lines and freight, document totals and the choice of a line to absorb a rounding
 * difference. Two helpers feed the tests: one builds a Canadian rate table, the other a line with
 * its tax flags and optional flexible-rate lists. Line taxes and document taxes are checked apart
 * because they can differ, both in where rounding happens and in the base that PST is taken on.
 */
#include "invoicing/documenttaxes.h"
#include "platform/error.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// GST 5; HST 13 in Ontario and 15 in Nova Scotia; PST 10 in Québec, 8 in Manitoba and 10 in
// Prince Edward Island.
TaxSetup canadian() {
    // Rates are percentages indexed by province number. Provinces left out here must read as 0:
    // the Alberta case gets GST because its HST is 0, and Ontario's PST comes out as 0 even with
    // the flag on.
    TaxSetup s;
    s.gst = 5;
    s.hst[5] = 13;
    s.hst[2] = 15;
    s.pst[Quebec] = 10;
    s.pst[6] = 8;
    s.pst[PrinceEdwardIsland] = 10;
    return s;
}

// An empty kind leaves the choice between HST and GST to the province; the two lists matter for
// the flexible kind. Only the first two tax flags are set, so a VAT test that needs a later one
// sets it itself.
LineTaxBasis line(const char* total, bool tax1, bool tax2, const QString& kind = {},
                  const QString& gst = {}, const QString& hst = {}) {
    LineTaxBasis b;
    b.total = money(total);
    b.flags[0] = tax1;
    b.flags[1] = tax2;
    b.fedTaxRate = kind;
    b.gstFlex = gst;
    b.hstFlex = hst;
    return b;
}

} // namespace

TEST(DocumentTaxes, ProvinceOfAPostalCodeByItsFirstLetter) {
    struct Case {
        const char* code;
        int province;
        const char* name;
    };
    // A lower-case letter counts like its capital, while an empty code, an unassigned letter or a
    // leading digit gives 12, shown as "**".
    for (const Case& c :
         {Case{"h2x 1y4", 4, "QC"}, Case{"", 12, "**"}, Case{"Z1A", 12, "**"}, Case{"A1B", 0, "NL"},
          Case{"C1A", 1, "PE"}, Case{"B3H", 2, "NS"}, Case{"E1C", 3, "NB"}, Case{"J4B", 4, "QC"},
          Case{"p3a", 5, "ON"}, Case{"R3C", 6, "MB"}, Case{"S4P", 7, "SK"}, Case{"T2P", 8, "AB"},
          Case{"V6B", 9, "BC"}, Case{"Y1A", 10, "YT"}, Case{"X1A", 11, "NT-NU"},
          Case{"1AB", 12, "**"}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ProvinceFromPostalCode(c.code), c.province);
        EXPECT_EQ(provinceCode(c.province), c.name);
    }
}

TEST(DocumentTaxes, LineAmountsAndCanadianLineTaxes) {
    // Rounding to cents comes before the last factor: 1.234 x 3 = 3.702, kept as 3.70, then x 10 =
    // 37.00 rather than 37.02. In the next two lines a last factor of 0 means no factor, since -2
    // x 10 less 10% still gives -18.00.
    EXPECT_EQ(lineAmount(1.234, 3, 0, 10), money("37.00"));
    EXPECT_EQ(lineAmount(10, 2, 100, 0), money("0"));
    EXPECT_EQ(lineAmount(10, -2, 10, 0), money("-18.00"));

    const TaxSetup s = canadian();
    const int ontario = 5, manitoba = 6, alberta = 8;
    struct Case {
        const char* what;
        int province;
        LineTaxBasis line;
        const char* tax1;
        const char* tax2;
    };
    // Province codes are each preceded by an underscore, in the spelling that provinceCode
    // returns.
    const QString gstList = "_PE_QC_MB_SK_AB_YT_NT-NU", hstList = "_NL_NB_NS_ON_BC";
    for (const Case& c : {
             Case{"Ontario HST, no PST", ontario, line("100", true, true), "13.00", "0"},
             Case{"Québec GST and PST on the amount", Quebec, line("100", true, true), "5.00",
                  "10.00"},
             Case{"unknown province: GST and Québec's PST", UnknownProvince,
                  line("100", true, true), "5.00", "10.00"},
             Case{"province without HST takes GST", alberta, line("100", true, false), "5.00", "0"},
             Case{"flexible, GST list", manitoba,
                  line("100", true, true, "2 - Flexible", gstList, hstList), "5.00", "8.00"},
             Case{"flexible, in neither list", ontario,
                  line("100", true, false, "2", gstList, "_NL"), "0", "0"},
             Case{"flexible, in both lists takes HST", ontario,
                  line("100", true, false, "2", "_ON", "_ON"), "13.00", "0"},
             Case{"another kind bears no tax 1", ontario, line("100", true, false, "3"), "0", "0"},
             Case{"negative amount, negative taxes", Quebec, line("-100", true, true), "-5.00",
                  "-10.00"},
             Case{"tiny line rounds half away", alberta, line("0.33", true, false), "0.02", "0"},
         }) {
        SCOPED_TRACE(c.what);
        const auto taxes = lineTaxes(s, c.province, c.line);
        EXPECT_EQ(taxes[0], money(c.tax1));
        EXPECT_EQ(taxes[1], money(c.tax2));
    }
    // An unrecognised kind must throw rather than pass as untaxed, unlike kind "3", which gives 0.
    EXPECT_THROW(lineTaxes(s, ontario, line("100", true, false, "x")), Error);
}

TEST(DocumentTaxes, VatLinesAndFreightUnderBothSystems) {
    TaxSetup vat;
    vat.vat = true;
    // Under VAT the rate and the line flag share the tax's own index, so 99.99 at 20% in slot 11
    // is 19.998, rounded to 20.00.
    vat.vatRates = {7, 8.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20};
    LineTaxBasis l = line("99.99", true, true);
    l.flags[11] = true;
    const auto taxes = lineTaxes(vat, 5, l);
    EXPECT_EQ(taxes[0], money("7.00"));
    EXPECT_EQ(taxes[1], money("8.50"));
    EXPECT_EQ(taxes[11], money("20.00"));

    // VAT freight taxes are rounded to cents, as the Canadian ones.
    vat.freightTaxable[1] = true;
    std::array<bool, 12> client{};
    client[1] = true;
    // 10.01 x 8.5% = 0.85085, hence 0.85.
    EXPECT_EQ(freightTaxes(vat, 5, money("10.01"), client)[1], money("0.85"));

    TaxSetup s = canadian();
    s.freightTaxable[0] = s.freightTaxable[1] = true;
    client = {};
    client[0] = client[1] = true;
    const auto quebec = freightTaxes(s, Quebec, money("10.00"), client);
    EXPECT_EQ(quebec[0], money("0.50"));
    EXPECT_EQ(quebec[1], money("1.05")); // PST on the freight and its GST
    const auto manitoba = freightTaxes(s, 6, money("10.00"), client);
    // Manitoba's PST is on the freight alone: 8% of 10.00, not of 10.50.
    EXPECT_EQ(manitoba[1], money("0.80"));
    client[0] = false;
    // Freight being taxable in the setup is not enough; the client's own flag must be on too.
    EXPECT_TRUE(freightTaxes(s, Quebec, money("10.00"), client)[0].isZero());
}

TEST(DocumentTaxes, RecomputedDocumentTaxesFromTheLines) {
    const TaxSetup s = canadian();
    RecomputedTaxes r = recomputeDocumentTaxes(s, Quebec, {line("100", true, true)});
    EXPECT_EQ(r.tax1, money("5.00"));
    // Here Québec's PST is taken on 100 plus 5.00 of GST, whereas lineTaxes gives 10.00 for the
    // same line.
    EXPECT_EQ(r.tax2, money("10.50"));
    r = recomputeDocumentTaxes(
        s, 8, {line("0.33", true, false), line("0.33", true, false), line("0.33", true, false)});
    // Rounding comes after summing: 0.99 x 5% = 0.0495 gives 0.05, while three lines rounded
    // separately at 0.02 would give 0.06.
    EXPECT_EQ(r.tax1, money("0.05"));
    // A flexible line in neither list still bears PST on its amount.
    r = recomputeDocumentTaxes(s, 6, {line("100", true, true, "2", "_QC", "_ON")});
    EXPECT_TRUE(r.tax1.isZero());
    EXPECT_EQ(r.tax2, money("8.00"));
    // A flexible line listed for both HST and GST bears HST, as on the line.
    const LineTaxBasis both = line("100", true, false, "2", "_ON", "_ON");
    EXPECT_EQ(lineTaxes(s, 5, both)[0], money("13.00"));
    EXPECT_EQ(recomputeDocumentTaxes(s, 5, {both}).tax1, money("13.00"));
}

TEST(DocumentTaxes, TheLineThatTakesADifferenceKeepsItsSign) {
    struct Case {
        QList<const char*> taxes;
        const char* difference;
        std::optional<qsizetype> line;
    };
    // The expected value is a zero-based index. In the second case 0.01 is passed over because a
    // fall of 0.01 would bring it to zero; in the fifth, -0.01 is passed over for the same reason
    // and -0.05 becomes -0.04.
    const Case cases[] = {
        {{"0.00", "0.02", "0.02"}, "0.01", 1},    // a rise: the first tax above 0
        {{"0.01", "0.02"}, "-0.01", 1},           // a fall: the first tax above it
        {{"0.00", "0.00"}, "0.01", std::nullopt}, // nothing can take it
        {{"-20.00"}, "-1.00", 0},                 // a credit's PST on its tax 1
        {{"-0.01", "-0.05"}, "0.01", 1},          // a credit's rounding: stays below 0
        {{"-10.00", "20.00"}, "0.50", 1},         // a sale line comes first
    };
    for (const Case& c : cases) {
        QList<Currency> taxes;
        for (const char* t : c.taxes)
            taxes << money(t);
        EXPECT_EQ(lineTakingTaxDifference(taxes, money(c.difference)), c.line) << c.difference;
    }
}
