/*
 * Computes the taxes of invoices by line, for freight and for the whole document, from rates that
 * readTaxSetup loads once into a TaxSetup. The other functions take that setup and touch no
 * database. lineTaxes and freightTaxes return twelve amounts, indexed by tax number less one, and
 * branch first on the VAT or Canadian system. recomputeDocumentTaxes totals the lines again with
 * one rounding per tax, so its result can differ by cents from the sum of the line taxes.
 * lineTakingTaxDifference then picks the line that can absorb such a difference.
 */
#include "invoicing/documenttaxes.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "platform/texts.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::invoicing {

namespace {

// A percent rate of the company settings as the decimal it was typed as: the float 9.975
// is 9.975, not 9.97500038...
ExactDecimal exactRate(float percent) {
    return ExactDecimal::fromFloat(percent, 6);
}
// The VAT rates are stored as double and the Canadian ones as float; overloading lets each be
// converted from its own type, without widening a float first and dragging its binary error along.
ExactDecimal exactRate(double percent) {
    return ExactDecimal::fromDouble(percent, 6);
}

struct FlexibleHits {
    bool gst = false;
    bool hst = false;
};
// The lists are searched for the province code as a plain substring, so no separator is expected
// between codes. A province may be in both lists; the callers then let HST win.
FlexibleHits flexibleHits(int province, const LineTaxBasis& line) {
    const QString code = provinceCode(province);
    return {line.gstFlex.contains(code), line.hstFlex.contains(code)};
}

} // namespace

TaxNames taxNames(const TaxSetup& setup, int province) {
    // The range test must come before the index, as `hst` has entries for provinces 0 to 11 only.
    // The qualified call below is needed because this function hides the one in the outer
    // namespace.
    const bool known = province >= 0 && province < UnknownProvince;
    return orvel::taxNames(province, known && setup.hst[static_cast<size_t>(province)] > 0);
}

float TaxSetup::pstOf(int province) const {
    return province >= 0 && province < UnknownProvince ? pst[static_cast<size_t>(province)]
                                                       : pst[Quebec];
}

// The unknown province gets false here although pstOf gives it Québec's rate, so its PST is
// charged on the amount alone.
bool TaxSetup::pstOnTax1Of(int province) const {
    return pstOnTax1 && (province == Quebec || province == PrinceEdwardIsland);
}

float TaxSetup::tax1Rate(int province) const {
    if (province >= 0 && province < UnknownProvince && hst[static_cast<size_t>(province)] > 0)
        return hst[static_cast<size_t>(province)];
    return gst;
}

TaxSetup readTaxSetup(Connection& company) {
    TaxSetup s;
    // The provincial rate columns of provinces 0 .. 11, in province order.
    static const char* const pstColumns[] = {
        "Ctrl_PST_Rate_1", "Ctrl_pro_rate3",  "Ctrl_PST_Rate_3",  "Ctrl_PST_Rate_4",
        "Ctrl_pro_rate1",  "Ctrl_pro_rate6",  "Ctrl_pro_rate7",   "Ctrl_pro_rate8",
        "Ctrl_pro_rate9",  "Ctrl_pro_rate10", "Ctrl_PST_Rate_11", "Ctrl_PST_Rate_12"};
    // The column order fixes the positions read below: 0 tax system, 1 federal rate, 2 to 13
    // provincial rates, 14 to 25 harmonized rates, 26 to 37 freight flags. A column added in the
    // middle would shift everything after it.
    QStringList columns{QStringLiteral("Ctrl_TaxSystem"), QStringLiteral("Ctrl_fed_rate")};
    for (const char* c : pstColumns)
        columns << QString::fromLatin1(c);
    for (int i = 1; i <= 12; ++i)
        columns << QStringLiteral("Ctrl_HST_Rate_%1").arg(i);
    for (int i = 1; i <= 12; ++i)
        columns << QStringLiteral("Ctrl_FreightTax%1").arg(i);
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1 FROM ctrl").arg(columns.join(", ")));
    // With no row in ctrl the defaults stay: Canadian system, all rates 0 and no taxable freight.
    if (q.next()) {
        s.vat = q.value(0).toInt() != 0;
        s.gst = q.value(1).toFloat();
        for (int i = 0; i < 12; ++i) {
            s.pst[static_cast<size_t>(i)] = q.value(2 + i).toFloat();
            s.hst[static_cast<size_t>(i)] = q.value(14 + i).toFloat();
            s.freightTaxable[static_cast<size_t>(i)] = q.value(26 + i).toInt() != 0;
        }
    }
    q.finish();
    // A database made before the column existed keeps the rule it was set up with.
    QSqlQuery rule = company.exec(QStringLiteral("SELECT * FROM ctrl"));
    if (rule.next()) {
        // Selecting * and looking the column up lets an older table answer with -1; naming a
        // missing column would make the whole statement fail. Only a stored 0 turns the rule off.
        const int column = rule.record().indexOf(QStringLiteral("Ctrl_PstOnTax1"));
        s.pstOnTax1 = column < 0 || rule.value(column).isNull() || rule.value(column).toInt() != 0;
    }
    rule.finish();
    // Tax n is the n-th row of taxrates in table order, as the company settings keep them.
    QSqlQuery r =
        company.exec(QStringLiteral("SELECT TaxRates_Description, TaxRates_Rate, TaxRates_Account, "
                                    "TaxRates_Code FROM taxrates"));
    // vatCount is at once the number of taxes read and the next free index. Rows after the twelfth
    // are ignored, as the arrays have no room for them.
    while (r.next() && s.vatCount < 12) {
        s.vatNames[static_cast<size_t>(s.vatCount)] = r.value(0).toString();
        s.vatRates[static_cast<size_t>(s.vatCount)] = r.value(1).toDouble();
        s.vatAccounts[static_cast<size_t>(s.vatCount)] = r.value(2).toInt();
        s.vatCodes[static_cast<size_t>(s.vatCount)] = r.value(3).toInt();
        ++s.vatCount;
    }
    return s;
}

int federalKind(const QString& fedTaxRate) {
    if (fedTaxRate.isEmpty())
        return 1;
    const QChar c = fedTaxRate.at(0);
    if (!c.isDigit())
        throw Error(msg("invoicing.federalTaxKind").arg(fedTaxRate));
    // Only the first character counts, so "15" gives 1. A digit other than 1 or 2 passes, and the
    // callers then charge no tax 1.
    return c.digitValue();
}

// Nothing is rounded to cents here: 19.99 x 3 less 10 % gives 53.973.
ExactDecimal lineNet(double price, double quantity, double discount) {
    // Price, quantity and discount are taken as the decimals they were typed as.
    return ExactDecimal::fromDouble(price) * ExactDecimal::fromDouble(quantity, 6) *
           (ExactDecimal::whole(100) - ExactDecimal::fromDouble(discount, 6)).percent();
}

Currency lineAmount(double price, double qtyShip, double discount, double priceUnit) {
    const double unit = priceUnit == 0 ? 1.0 : priceUnit;
    // Rounding comes before the price unit. A net of 53.973 with unit 12 gives 53.97 x 12 =
    // 647.64, where rounding last would give 647.68.
    return lineNet(price, qtyShip, discount).toCents().multipliedBy(unit);
}

Currency taxAtRate(Currency amount, float ratePercent) {
    return PercentOfToCents(amount, exactRate(ratePercent));
}

std::array<Currency, 12> lineTaxes(const TaxSetup& setup, int province, const LineTaxBasis& line) {
    std::array<Currency, 12> taxes{};
    if (setup.vat) {
        for (size_t n = 0; n < 12; ++n)
            if (line.flags[n])
                taxes[n] = PercentOfToCents(line.total, exactRate(setup.vatRates[n]));
        return taxes;
    }
    if (line.flags[0]) {
        const int kind = federalKind(line.fedTaxRate);
        // An empty rate means that no tax 1 applies: a flexible line whose province is in neither
        // list, or another federal kind. Tax 1 then keeps its initial zero.
        std::optional<float> rate;
        if (kind == 1) {
            rate = setup.tax1Rate(province);
        } else if (kind == 2) {
            const FlexibleHits hits = flexibleHits(province, line);
            // The unknown province has no harmonized rate: a list naming "**" gives 0.
            if (hits.hst)
                rate = province < UnknownProvince ? setup.hst[static_cast<size_t>(province)] : 0.0f;
            else if (hits.gst)
                rate = setup.gst;
        }
        if (rate)
            taxes[0] = PercentOfToCents(line.total, exactRate(*rate));
    }
    // PST is taken on the line total even where the document charges it on tax 1 as well. For
    // 200.00 at 5 % and 9.975 % the line shows 19.95, while the document gets 210.00 x 9.975 % =
    // 20.95.
    if (line.flags[1])
        taxes[1] = PercentOfToCents(line.total, exactRate(setup.pstOf(province)));
    return taxes;
}

std::array<Currency, 12> freightTaxes(const TaxSetup& setup, int province, Currency freight,
                                      const std::array<bool, 12>& clientFlags) {
    std::array<Currency, 12> taxes{};
    if (setup.vat) {
        for (size_t n = 0; n < 12; ++n)
            if (setup.freightTaxable[n] && clientFlags[n])
                taxes[n] = PercentOfToCents(freight, exactRate(setup.vatRates[n]));
        return taxes;
    }
    // Tax 1 must be worked out first because the PST base may include it. Freight of 20.00 at 5 %
    // gives 1.00, and PST of 9.975 % on 21.00 is 2.09. If tax 1 does not apply, it adds zero.
    if (setup.freightTaxable[0] && clientFlags[0])
        taxes[0] = PercentOfToCents(freight, exactRate(setup.tax1Rate(province)));
    if (setup.freightTaxable[1] && clientFlags[1]) {
        const bool onTax1 = setup.pstOnTax1Of(province);
        taxes[1] = PercentOfToCents(onTax1 ? freight + taxes[0] : freight,
                                    exactRate(setup.pstOf(province)));
    }
    return taxes;
}

RecomputedTaxes recomputeDocumentTaxes(const TaxSetup& setup, int province,
                                       const QList<LineTaxBasis>& lines) {
    // Exact sums of products kept to four decimals (halves to even); each tax is rounded once.
    const auto fourDecimals = [](const ExactDecimal& x) {
        return x.rounded(4, Rounding::HalfToEven);
    };
    // `t1` gathers tax 1 unrounded to cents, `b` the amounts subject to PST, and `b2` the same
    // amounts with their tax 1. Both bases are kept because the province's rule is applied only at
    // the end.
    Currency t1, b2, b;
    const ExactDecimal r1 = exactRate(setup.tax1Rate(province)).percent();
    const ExactDecimal gst = exactRate(setup.gst).percent();
    const ExactDecimal hst =
        exactRate(province < UnknownProvince ? setup.hst[static_cast<size_t>(province)] : 0.0f)
            .percent();
    const ExactDecimal one = ExactDecimal::whole(1);
    for (const LineTaxBasis& line : lines) {
        const ExactDecimal a = ExactDecimal::of(line.total);
        // The kind is read for every line, flagged or not, so a non-digit throws here even on a
        // line without federal tax, which lineTaxes would let pass.
        const int kind = federalKind(line.fedTaxRate);
        const bool fed = line.flags[0], pro = line.flags[1];
        if (kind == 1) {
            if (fed)
                t1 += fourDecimals(a * r1);
            if (pro) {
                b2 += fed ? fourDecimals(a * (one + r1)) : line.total;
                b += line.total;
            }
            continue;
        }
        // Kinds other than 1 and 2 get no hits: they add no tax 1, but still count in the PST
        // bases when flagged.
        const FlexibleHits hits = kind == 2 ? flexibleHits(province, line) : FlexibleHits{};
        // As on the line: HST where the HST list names the province, else GST.
        const ExactDecimal r = hits.hst ? hst : gst;
        const bool listed = hits.gst || hits.hst;
        if (fed && listed)
            t1 += fourDecimals(a * r);
        // The PST base takes tax 1 only where tax 1 is charged on the line.
        if (pro) {
            b2 += fed && listed ? fourDecimals(a * (one + r)) : line.total;
            b += line.total;
        }
    }
    RecomputedTaxes result;
    // One rounding for the sum: two lines of 0.33 at 5 % give 0.033, so 0.03, while the lines
    // carry 0.02 each. The difference of -0.01 is what lineTakingTaxDifference has to place.
    result.tax1 = t1.roundedToCents();
    const bool onTax1 = setup.pstOnTax1Of(province);
    result.tax2 = PercentOfToCents(onTax1 ? b2 : b, exactRate(setup.pstOf(province)));
    return result;
}

std::optional<qsizetype> lineTakingTaxDifference(const QList<Currency>& lineTaxes,
                                                 Currency difference) {
    const Currency zero;
    // The tests are strict, so a line with zero tax is passed over and no tax is brought down to
    // zero. With taxes 0.01 and 0.05 and a difference of -0.01, the second line is taken.
    for (qsizetype i = 0; i < lineTaxes.size(); ++i)
        if (lineTaxes[i] > zero && lineTaxes[i] + difference > zero)
            return i;
    for (qsizetype i = 0; i < lineTaxes.size(); ++i)
        if (lineTaxes[i] < zero && lineTaxes[i] + difference < zero)
            return i;
    return std::nullopt;
}

} // namespace orvel::invoicing
