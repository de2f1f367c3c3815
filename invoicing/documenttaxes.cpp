#include "invoicing/documenttaxes.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "platform/texts.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace orvel::invoicing {

namespace {

const std::array<const char*, 13> ProvinceCodes = {"NL", "PE", "NS", "NB", "QC",    "ON", "MB",
                                                   "SK", "AB", "BC", "YT", "NT-NU", "**"};

// The product of a money amount and a percent rate as the tax rules form it, in double.
double percentOf(Currency amount, double rate) {
    return amount.toDouble() * rate * 0.01;
}

// A product kept to four decimals, halves to even (the four-decimal sums of the tax check).
double toFourDecimals(double x) {
    return std::nearbyint(x * 10000.0) / 10000.0;
}

struct FlexibleHits {
    bool gst = false;
    bool hst = false;
};
FlexibleHits flexibleHits(int province, const LineTaxBasis& line) {
    const QString code = provinceCode(province);
    return {line.gstFlex.contains(code), line.hstFlex.contains(code)};
}

} // namespace

int ProvinceFromPostalCode(const QString& postalCode) {
    if (postalCode.isEmpty())
        return UnknownProvince;
    switch (postalCode.at(0).toUpper().unicode()) {
    case 'A':
        return 0;
    case 'C':
        return 1;
    case 'B':
        return 2;
    case 'E':
        return 3;
    case 'G':
    case 'H':
    case 'J':
        return 4;
    case 'K':
    case 'L':
    case 'M':
    case 'N':
    case 'P':
        return 5;
    case 'R':
        return 6;
    case 'S':
        return 7;
    case 'T':
        return 8;
    case 'V':
        return 9;
    case 'Y':
        return 10;
    case 'X':
        return 11;
    default:
        return UnknownProvince;
    }
}

QString provinceCode(int province) {
    if (province < 0 || province > UnknownProvince)
        province = UnknownProvince;
    return QString::fromLatin1(ProvinceCodes[static_cast<size_t>(province)]);
}

int provinceFromName(const QString& name) {
    struct Named {
        const char8_t* english;
        const char8_t* french;
        int province;
    };
    static constexpr Named names[] = {
        {u8"Newfoundland and Labrador", u8"Terre-Neuve-et-Labrador", 0},
        {u8"Prince Edward Island", u8"Île-du-Prince-Édouard", 1},
        {u8"Nova Scotia", u8"Nouvelle-Écosse", 2},
        {u8"New Brunswick", u8"Nouveau-Brunswick", 3},
        {u8"Québec", u8"Quebec", 4},
        {u8"Ontario", u8"Ontario", 5},
        {u8"Manitoba", u8"Manitoba", 6},
        {u8"Saskatchewan", u8"Saskatchewan", 7},
        {u8"Alberta", u8"Alberta", 8},
        {u8"British Columbia", u8"Colombie-Britannique", 9},
        {u8"Yukon", u8"Yukon", 10},
        {u8"Northwest Territories", u8"Territoires du Nord-Ouest", 11},
        {u8"Nunavut", u8"Nunavut", 11},
    };
    auto text = [](const char8_t* s) {
        return QString::fromUtf8(reinterpret_cast<const char*>(s));
    };
    const QString wanted = name.trimmed();
    for (const Named& n : names)
        if (wanted.compare(text(n.english), Qt::CaseInsensitive) == 0 ||
            wanted.compare(text(n.french), Qt::CaseInsensitive) == 0)
            return n.province;
    const QString code = wanted.toUpper();
    for (int p = 0; p < UnknownProvince; ++p)
        if (code == provinceCode(p))
            return p;
    return code == QLatin1String("NT") || code == QLatin1String("NU") ? 11 : UnknownProvince;
}

TaxNames taxNames(const TaxSetup& setup, int province) {
    const bool known = province >= 0 && province < UnknownProvince;
    const bool harmonized = known && setup.hst[static_cast<size_t>(province)] > 0;
    const bool quebec = province == Quebec || !known;
    return {msg(harmonized ? "invoicing.taxHst" : "invoicing.taxGst"),
            msg(quebec ? "invoicing.taxQst" : "invoicing.taxPst")};
}

float TaxSetup::pstOf(int province) const {
    return province >= 0 && province < UnknownProvince ? pst[static_cast<size_t>(province)]
                                                       : pst[Quebec];
}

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
    QStringList columns{QStringLiteral("Ctrl_TaxSystem"), QStringLiteral("Ctrl_fed_rate")};
    for (const char* c : pstColumns)
        columns << QString::fromLatin1(c);
    for (int i = 1; i <= 12; ++i)
        columns << QStringLiteral("Ctrl_HST_Rate_%1").arg(i);
    for (int i = 1; i <= 12; ++i)
        columns << QStringLiteral("Ctrl_FreightTax%1").arg(i);
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1 FROM ctrl").arg(columns.join(", ")));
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
        const int column = rule.record().indexOf(QStringLiteral("Ctrl_PstOnTax1"));
        s.pstOnTax1 = column < 0 || rule.value(column).isNull() || rule.value(column).toInt() != 0;
    }
    rule.finish();
    // Tax n is the n-th row of taxrates in table order, as the company settings keep them.
    QSqlQuery r =
        company.exec(QStringLiteral("SELECT TaxRates_Description, TaxRates_Rate, TaxRates_Account, "
                                    "TaxRates_Code FROM taxrates"));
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
    return c.digitValue();
}

Currency lineAmount(double price, double qtyShip, double discount, double priceUnit) {
    const double unit = priceUnit == 0 ? 1.0 : priceUnit;
    return RoundToCents(price * qtyShip * (1 - discount * 0.01)).multipliedBy(unit);
}

std::array<Currency, 12> lineTaxes(const TaxSetup& setup, int province, const LineTaxBasis& line) {
    std::array<Currency, 12> taxes{};
    if (setup.vat) {
        for (size_t n = 0; n < 12; ++n)
            if (line.flags[n])
                taxes[n] = RoundToCents(percentOf(line.total, setup.vatRates[n]));
        return taxes;
    }
    if (line.flags[0]) {
        const int kind = federalKind(line.fedTaxRate);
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
            taxes[0] = RoundToCents(percentOf(line.total, *rate));
    }
    if (line.flags[1])
        taxes[1] = RoundToCents(toFourDecimals(percentOf(line.total, setup.pstOf(province))));
    return taxes;
}

std::array<Currency, 12> freightTaxes(const TaxSetup& setup, int province, Currency freight,
                                      const std::array<bool, 12>& clientFlags) {
    std::array<Currency, 12> taxes{};
    if (setup.vat) {
        for (size_t n = 0; n < 12; ++n)
            if (setup.freightTaxable[n] && clientFlags[n])
                taxes[n] = RoundToCents(percentOf(freight, setup.vatRates[n]));
        return taxes;
    }
    if (setup.freightTaxable[0] && clientFlags[0])
        taxes[0] = RoundToCents(percentOf(freight, setup.tax1Rate(province)));
    if (setup.freightTaxable[1] && clientFlags[1]) {
        const bool onTax1 = setup.pstOnTax1Of(province);
        taxes[1] =
            RoundToCents(percentOf(onTax1 ? freight + taxes[0] : freight, setup.pstOf(province)));
    }
    return taxes;
}

RecomputedTaxes recomputeDocumentTaxes(const TaxSetup& setup, int province,
                                       const QList<LineTaxBasis>& lines) {
    double t1 = 0, b2 = 0, b = 0;
    const double r1 = setup.tax1Rate(province) * 0.01;
    const double gst = setup.gst * 0.01;
    const double hst =
        province < UnknownProvince ? setup.hst[static_cast<size_t>(province)] * 0.01 : 0.0;
    for (const LineTaxBasis& line : lines) {
        const double a = line.total.toDouble();
        const int kind = federalKind(line.fedTaxRate);
        const bool fed = line.flags[0], pro = line.flags[1];
        if (kind == 1) {
            if (fed)
                t1 += toFourDecimals(a * r1);
            if (pro) {
                b2 += fed ? toFourDecimals(a * (1 + r1)) : a;
                b += a;
            }
            continue;
        }
        const FlexibleHits hits = kind == 2 ? flexibleHits(province, line) : FlexibleHits{};
        // As on the line: HST where the HST list names the province, else GST.
        const double r = hits.hst ? hst : gst;
        const bool listed = hits.gst || hits.hst;
        if (fed && listed)
            t1 += toFourDecimals(a * r);
        if (pro) {
            b2 += listed ? toFourDecimals(a * (1 + r)) : a;
            b += a;
        }
    }
    RecomputedTaxes result;
    result.tax1 = RoundToCents(t1);
    double base = b;
    double pst = setup.pstOf(province) * 0.01;
    if (setup.pstOnTax1Of(province))
        base = b2;
    result.tax2 = RoundToCents(toFourDecimals(base * pst));
    return result;
}

std::optional<qsizetype> lineTakingTaxDifference(const QList<Currency>& lineTaxes,
                                                 Currency difference) {
    const Currency zero;
    for (qsizetype i = 0; i < lineTaxes.size(); ++i)
        if (lineTaxes[i] > zero && lineTaxes[i] + difference > zero)
            return i;
    for (qsizetype i = 0; i < lineTaxes.size(); ++i)
        if (lineTaxes[i] < zero && lineTaxes[i] + difference < zero)
            return i;
    return std::nullopt;
}

} // namespace orvel::invoicing
