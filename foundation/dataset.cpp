/*
 * Keeps the rows of a table or query in memory behind a cursor, for reading, editing, filtering
 * and master-detail use. open reads the column data and the first rows, and ensureShown has
 * readRows add more when a caller needs them. m_all holds the rows read, m_view the indexes of
 * those that pass the filter, and m_cur is a position in m_view. Edits live in m_buffer until post
 * writes the changed columns and copies the buffer into m_all. Field objects hold no value: they
 * ask cell, which chooses between a peeked row, the buffer and the current row.
 */
#include "foundation/dataset.h"

#include "foundation/metatypes.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace orvel {

namespace {

// Restores the row that field reads look at, also when a handler throws.
class PeekGuard {
public:
    // Saves the slot and the flag before overwriting them, so guards nest: when a calculation asks
    // for the text of another row, the inner guard puts back the row being calculated, not null.
    PeekGuard(QVariantList*& slot, QVariantList* row, bool& calculating, bool calc)
        : m_slot(slot), m_old(slot), m_calculating(calculating), m_oldCalc(calculating) {
        m_slot = row;
        m_calculating = calc;
    }
    ~PeekGuard() {
        m_slot = m_old;
        m_calculating = m_oldCalc;
    }
    PeekGuard(const PeekGuard&) = delete;
    PeekGuard& operator=(const PeekGuard&) = delete;

private:
    QVariantList*& m_slot;
    QVariantList* m_old;
    bool& m_calculating;
    bool m_oldCalc;
};

void checkIdentifier(const QString& name) {
    if (!isSafeIdentifier(name))
        throw Error(msg("dataset.invalidTableColumnName").arg(name));
}

// "Code; Name;" gives Code and Name: empty pieces are dropped and blanks around a name are
// trimmed.
QStringList splitNames(const QString& names) {
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out << n.trimmed();
    return out;
}

// A statement with its values bound (Connection::exec: on PostgreSQL one statement of the
// protocol, where the driver's prepared statement takes three round trips), money read exactly.
QSqlQuery run(Connection& c, const QString& sql, const QVariantList& params) {
    QSqlQuery q = c.exec(sql, params);
    c.dialect().readMoneyExactly(q);
    return q;
}

// The tests look for parts of words and their order matters: NUMERIC(19,4) has to be caught as
// Money before the NUMERIC prefix makes it a Float, and DATETIME has to come before DATE, which it
// contains. Unknown is no error; it lets readMetadata ask its next source.
FieldType typeFromDeclared(const QString& declared) {
    const QString d = declared.toUpper().simplified();
    if (d.isEmpty())
        return FieldType::Unknown;
    if (QRegularExpression(QStringLiteral("^(NUMERIC|DECIMAL) ?\\(19, ?4\\)"))
            .match(d)
            .hasMatch() ||
        d == QLatin1String("MONEY"))
        return FieldType::Money;
    if (d.contains(QLatin1String("INT")))
        return FieldType::Integer;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
        d.contains(QLatin1String("CLOB")))
        return FieldType::String;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BYTEA")))
        return FieldType::Blob;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")) || d.startsWith(QLatin1String("NUMERIC")) ||
        d.startsWith(QLatin1String("DECIMAL")))
        return FieldType::Float;
    if (d.contains(QLatin1String("BOOL")))
        return FieldType::Bool;
    if (d.contains(QLatin1String("TIMESTAMP")) || d.contains(QLatin1String("DATETIME")))
        return FieldType::DateTime;
    if (d.contains(QLatin1String("DATE")))
        return FieldType::Date;
    return FieldType::Unknown;
}

// Only a length in brackets right after CHAR counts: VARCHAR(30) gives 30, while TEXT and
// NUMERIC(19,4) give 0, which displayWidth treats as a length not known.
int sizeFromDeclared(const QString& declared) {
    static const QRegularExpression size(QStringLiteral("CHAR\\s*\\(\\s*(\\d+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = size.match(declared);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The last source readMetadata asks, for a column whose type neither the table nor the driver's
// declaration tells; it goes by the value type the driver reports.
FieldType typeFromMeta(const QSqlField& f) {
    if (isIntegerType(f.metaType().id()))
        return FieldType::Integer;
    switch (f.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // PostgreSQL tells a NUMERIC(19,4) by its length and precision.
        return f.length() == 19 && f.precision() == 4 ? FieldType::Money : FieldType::Float;
    case QMetaType::QString:
        return FieldType::String;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::Bool:
        return FieldType::Bool;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

// A time part is dropped, so "2024-05-01 13:30:00" gives 1 May. Text that cannot be read and
// impossible dates such as 2023-02-30 come back as an invalid QDate, not as an error; callers have
// to test isValid.
QDate toDate(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        return v.toDateTime().date();
    default: {
        // SQLite keeps dates as ISO text; read them digit by digit, as every row has one.
        const QString s = v.toString();
        if (s.size() >= 10 && s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
            int parts[3] = {0, 0, 0};
            const int starts[3] = {0, 5, 8};
            const int lengths[3] = {4, 2, 2};
            bool digits = true;
            for (int p = 0; p < 3 && digits; ++p)
                for (int k = starts[p]; k < starts[p] + lengths[p] && digits; ++k) {
                    digits = s.at(k).isDigit();
                    // For a character that is no digit digitValue is -1 and spoils the part, but
                    // digits is then false and the parts are not used.
                    parts[p] = parts[p] * 10 + s.at(k).digitValue();
                }
            if (digits)
                return QDate(parts[0], parts[1], parts[2]);
        }
        return QDate::fromString(s.trimmed().left(10), Qt::ISODate);
    }
    }
}

// A stored money value. SQLite hands back a double: when it lies within a thousandth of a
// count of 1/10000 (every value written with four decimals does) that count is its exact
// value, which is what Currency::fromDouble would find through the decimal text, only
// faster; any other double takes that way.
Currency moneyOf(const QVariant& v) {
    if (v.typeId() == QMetaType::Double) {
        const double scaled = v.toDouble() * static_cast<double>(Currency::Scale);
        // Below 1e15 neighbouring doubles are at most 0.125 apart, so a fraction of a count can
        // still be seen. The limit is 100 billion currency units; larger amounts, infinities and
        // NaN fail the test and go to fromVariant. 12.34 lies within the tolerance of 123400 and
        // takes the short way.
        if (std::fabs(scaled) < 1e15) {
            const double count = std::nearbyint(scaled);
            if (std::fabs(scaled - count) < 1e-3)
                return Currency::fromRaw(static_cast<std::int64_t>(count));
        }
    }
    return Currency::fromVariant(v);
}

// A blank between date and time is turned into the T of the ISO form. A date alone means midnight,
// but only when the text is exactly ten characters long: a date followed by a time that cannot be
// read stays invalid instead of losing its time unseen.
QDateTime toDateTime(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    default: {
        QString s = v.toString().trimmed();
        if (s.size() > 10 && s.at(10) == QLatin1Char(' '))
            s[10] = QLatin1Char('T');
        QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
        if (!dt.isValid()) {
            const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
            if (d.isValid() && s.size() == 10)
                dt = d.startOfDay();
        }
        return dt;
    }
    }
}

const QString& defaultDateFormat() {
    static const QString f = QStringLiteral("yyyy/mm/dd");
    return f;
}
const QString& defaultDateTimeFormat() {
    static const QString f = QStringLiteral("yyyy/mm/dd hh:nn:ss");
    return f;
}

bool isNumeric(FieldType t) {
    return t == FieldType::Integer || t == FieldType::Float || t == FieldType::Money;
}

// A value converted to the field's type; nullopt when it cannot be (text that is no number).
std::optional<QVariant> convert(const Field& f, const QVariant& v) {
    // There are three outcomes: an invalid QVariant inside the optional means NULL, a valid one is
    // the converted value, and nullopt means refused. setCell makes an error of the last, findRow
    // a search without a match.
    if (!v.isValid() || v.isNull())
        return QVariant();
    const bool text = v.typeId() == QMetaType::QString;
    // Blank text clears a number, date or flag to NULL, as when a user empties the box; in a
    // String field the empty text stays a value of its own.
    if (text && f.type() != FieldType::String && f.type() != FieldType::Unknown &&
        v.toString().trimmed().isEmpty())
        return QVariant();
    bool ok = true;
    switch (f.type()) {
    case FieldType::String:
        return QVariant(v.toString());
    case FieldType::Integer: {
        // Money is refused here even when it is a whole amount, so no cents are rounded away on
        // the way into an integer field.
        if (v.typeId() == qMetaTypeId<Currency>())
            return std::nullopt;
        const qlonglong n = text ? v.toString().trimmed().toLongLong(&ok) : v.toLongLong(&ok);
        if (!ok && !text) {
            const double d = v.toDouble(&ok);
            if (ok && d == std::floor(d))
                return QVariant(static_cast<qlonglong>(d));
            return std::nullopt;
        }
        return ok ? std::optional<QVariant>(QVariant(n)) : std::nullopt;
    }
    case FieldType::Float: {
        if (v.typeId() == qMetaTypeId<Currency>())
            return QVariant(v.value<Currency>().toDouble());
        const double d = text ? v.toString().trimmed().toDouble(&ok) : v.toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldType::Money: {
        if (v.typeId() == qMetaTypeId<Currency>())
            return v;
        if (text) {
            const auto c = Currency::parse(v.toString());
            return c ? std::optional<QVariant>(QVariant::fromValue(*c)) : std::nullopt;
        }
        // A double goes through its shortest decimal text, so 0.1 becomes exactly 1000 counts; a
        // whole number is taken as currency units, so 5 becomes 50000 counts. Both throw
        // MoneyError beyond the range, where typed text gives nullopt instead.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant::fromValue(Currency::fromDouble(v.toDouble()));
        const qlonglong n = v.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant::fromValue(Currency::fromUnits(n)))
                  : std::nullopt;
    }
    case FieldType::Bool: {
        if (text) {
            // Text has to be one of the eight words below, in upper or lower case; "2" is refused
            // as text, while the number 2 counts as true.
            const QString s = v.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1") ||
                s == QLatin1String("yes") || s == QLatin1String("t"))
                return QVariant(true);
            if (s == QLatin1String("false") || s == QLatin1String("0") ||
                s == QLatin1String("no") || s == QLatin1String("f"))
                return QVariant(false);
            return std::nullopt;
        }
        if (v.typeId() == QMetaType::Bool)
            return v;
        const qlonglong n = v.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(n != 0)) : std::nullopt;
    }
    case FieldType::Date: {
        QDate d = toDate(v);
        // The ISO form has been tried first. Typed text then goes through the edit, display and
        // default formats, and the first one that reads it wins: 03/04/2024 is 3 April under
        // dd/mm/yyyy and 4 March under mm/dd/yyyy.
        if (!d.isValid() && text) {
            for (const QString& fmt : {f.editFormat(), f.displayFormat(), defaultDateFormat()}) {
                if (!fmt.isEmpty() && (d = parseDateLetters(v.toString(), fmt).date()).isValid())
                    break;
            }
        }
        return d.isValid() ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    case FieldType::DateTime: {
        QDateTime dt = toDateTime(v);
        // The date-only format stands last, so a date typed without a time is accepted and means
        // midnight, while text with a full time has already been read by an earlier format.
        if (!dt.isValid() && text) {
            for (const QString& fmt : {f.editFormat(), f.displayFormat(), defaultDateTimeFormat(),
                                       defaultDateFormat()}) {
                if (!fmt.isEmpty() && (dt = parseDateLetters(v.toString(), fmt)).isValid())
                    break;
            }
        }
        return dt.isValid() ? std::optional<QVariant>(QVariant(dt)) : std::nullopt;
    }
    case FieldType::Blob:
    case FieldType::Unknown:
        return v;
    }
    return v;
}

// Equality of a stored value and a value looked for (already converted to the field's type).
bool matches(const Field& f, const QVariant& stored, const QVariant& wanted,
             LocateOptions options) {
    // An invalid value stands for NULL, and here NULL equals NULL, unlike "=" in SQL: looking for
    // a null value finds the first row that has none.
    if (!wanted.isValid())
        return !stored.isValid();
    if (!stored.isValid())
        return false;
    switch (f.type()) {
    case FieldType::String:
    case FieldType::Unknown:
    case FieldType::Blob: {
        const QString s = stored.toString();
        const QString w = wanted.toString();
        // Without options text has to match in full but in any case, so "smith" finds "Smith";
        // with PartialKey "SM" finds it too.
        const Qt::CaseSensitivity cs =
            options.testFlag(LocateOption::CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        return options.testFlag(LocateOption::PartialKey) ? s.startsWith(w, cs)
                                                          : s.compare(w, cs) == 0;
    }
    case FieldType::Integer:
        return stored.toLongLong() == wanted.toLongLong();
    case FieldType::Float:
        // qFuzzyCompare allows a difference relative to the size of the values, which leaves no
        // room near zero; adding 1.0 to both sides gives it some. A stored 0.1 + 0.2 then matches
        // 0.3.
        return qFuzzyCompare(1.0 + stored.toDouble(), 1.0 + wanted.toDouble());
    case FieldType::Money:
        return stored.value<Currency>() == wanted.value<Currency>();
    case FieldType::Bool:
        return stored.toBool() == wanted.toBool();
    case FieldType::Date:
        return stored.toDate() == wanted.toDate();
    case FieldType::DateTime:
        return stored.toDateTime() == wanted.toDateTime();
    }
    return false;
}

// Zeros are cut only behind a decimal point: 12.5000 gives 12.5 and 100.0000 gives 100. The loop
// stops at the point, so the zeros of the whole part are not touched.
QString moneyPlainText(Currency c) {
    QString s = c.toString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Date letters

QString formatDateLetters(const QDateTime& value, const QString& format) {
    // The format is read in runs of one letter, upper or lower case alike, and the length of a run
    // picks the form: for Sunday 5 May 2024, d gives 5, dd gives 05, ddd the short day name and
    // dddd the long one. Names come from the C locale, so they are English on every system.
    if (!value.isValid())
        return {};
    const QDate d = value.date();
    const QTime t = value.time();
    const QLocale c = QLocale::c();
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format.at(i);
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(ch, i + 1);
            // Quoted text is copied as it stands. A quote that is not closed takes the rest of the
            // format, since mid with -1 runs to the end.
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        const QChar lower = ch.toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n).toLower() == lower)
            ++n;
        auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        switch (lower.unicode()) {
        case 'd':
            out += n == 1   ? QString::number(d.day())
                   : n == 2 ? two(d.day())
                   : n == 3 ? c.dayName(d.dayOfWeek(), QLocale::ShortFormat)
                            : c.dayName(d.dayOfWeek(), QLocale::LongFormat);
            break;
        case 'm':
            // A short m run is the minute only while the last part written was the hour, so hh:mm
            // gives minutes and yyyy/mm a month. Three or more letters are a month name in either
            // place.
            if (afterHour && n <= 2)
                out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            else
                out += n == 1   ? QString::number(d.month())
                       : n == 2 ? two(d.month())
                       : n == 3 ? c.monthName(d.month(), QLocale::ShortFormat)
                                : c.monthName(d.month(), QLocale::LongFormat);
            break;
        case 'y':
            // One or two letters give two digits, 2024 becoming 24; three or more give the full
            // year.
            out += n <= 2 ? two(d.year() % 100) : QString::number(d.year());
            break;
        case 'h':
            out += n == 1 ? QString::number(t.hour()) : two(t.hour());
            break;
        case 'n':
            out += n == 1 ? QString::number(t.minute()) : two(t.minute());
            break;
        case 's':
            out += n == 1 ? QString::number(t.second()) : two(t.second());
            break;
        default:
            out += format.mid(i, n);
            break;
        }
        // Blanks and colons leave the flag as it was, so the m of hh:mm still counts as following
        // the hour. Every other run sets it anew, which also ends the effect once the minutes are
        // written.
        if (lower != QLatin1Char(' ') && lower != QLatin1Char(':'))
            afterHour = lower == QLatin1Char('h');
        i += n;
    }
    return out;
}

QDateTime parseDateLetters(const QString& input, const QString& format) {
    const QString text = input.trimmed();
    // The date parts start at -1 so that one the format does not supply is noticed at the end; the
    // time parts start at 0, so a format without a time gives midnight.
    int day = -1, month = -1, year = -1, hour = 0, minute = 0, second = 0;
    qsizetype pos = 0;
    bool afterHour = false;
    // Takes at most maxDigits digits from pos. Text without separators can thus be read, 20240501
    // with yyyymmdd giving 2024, 05 and 01, and a single digit is enough for dd. No digit at all
    // is a failure.
    auto number = [&](int maxDigits, int& into) {
        qsizetype start = pos;
        while (pos < text.size() && pos - start < maxDigits && text.at(pos).isDigit())
            ++pos;
        if (pos == start)
            return false;
        into = text.mid(start, pos - start).toInt();
        return true;
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar lower = format.at(i).toLower();
        qsizetype n = 1;
        while (i + n < format.size() && format.at(i + n).toLower() == lower)
            ++n;
        bool ok = true;
        switch (lower.unicode()) {
        case 'd':
            // Day and month names cannot be read back: a format with ddd, mmm or longer makes the
            // whole parse fail, and convert goes on to its next format.
            ok = n <= 2 && number(2, day);
            break;
        case 'm':
            ok = n <= 2 && number(2, (afterHour ? minute : month));
            break;
        case 'y': {
            const qsizetype start = pos;
            ok = number(n <= 2 ? 2 : 4, year);
            // Years typed with one or two digits fall between 1950 and 2049: 24 is 2024, 50 is
            // 1950 and 75 is 1975. This also holds under yyyy when the user typed only two digits,
            // so the digits read are counted, not the letters.
            if (ok && pos - start <= 2)
                year += year < 50 ? 2000 : 1900;
            break;
        }
        case 'h':
            ok = number(2, hour);
            break;
        case 'n':
            ok = number(2, minute);
            break;
        case 's':
            ok = number(2, second);
            break;
        default:
            // A separator of the format matches any one separator typed.
            for (qsizetype k = 0; k < n && ok; ++k) {
                // "01-05-2024" is therefore read under dd/mm/yyyy. A blank of the format may be
                // left out of the text, and at the end of the text any separator may be; a digit
                // standing where another separator is due is an error.
                if (pos < text.size() && !text.at(pos).isDigit())
                    ++pos;
                else
                    ok = format.at(i + k).isSpace() || pos >= text.size();
            }
            break;
        }
        if (!ok)
            return {};
        if (lower != QLatin1Char(' ') && lower != QLatin1Char(':'))
            afterHour = lower == QLatin1Char('h');
        i += n;
    }
    // Text left over makes the parse fail, so a date with a time behind it is not accepted as a
    // date alone. The order of formats tried in convert relies on this.
    if (pos != text.size() || day < 0 || month < 0 || year < 0)
        return {};
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid())
        return {};
    return QDateTime(d, t);
}

// ---------------------------------------------------------------------------------------
// Field

QVariant Field::value() const {
    return m_dataset->cell(m_index);
}

// Money is brought to whole units before the division, which is then exact: 2.5000 gives 3 and
// -2.5000 gives -3, where dividing alone would cut both to 2 and -2. NULL gives 0.
qint64 Field::asLargeInt() const {
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>().rounded(0, Rounding::HalfAwayFromZero).raw() / Currency::Scale;
    return v.toLongLong();
}

double Field::asFloat() const {
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>().toDouble();
    return v.toDouble();
}

// In a field of another type the value goes through fromVariant: NULL is then 0, and text that is
// no number throws MoneyError instead of giving 0.
Currency Field::asCurrency() const {
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Currency>())
        return v.value<Currency>();
    return Currency::fromVariant(v);
}

QDate Field::asDate() const {
    const QVariant v = value();
    return v.isValid() ? toDate(v) : QDate();
}

QDateTime Field::asDateTime() const {
    const QVariant v = value();
    return v.isValid() ? toDateTime(v) : QDateTime();
}

// Text is true for "true", "t" or a whole number other than 0; every other text is false, and so
// is NULL. No error is raised here, unlike when a flag is set from text.
bool Field::asBool() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("t") || s.toLongLong() != 0;
    }
    return v.toBool();
}

// Gives the value in full where formatted gives its screen form: money keeps its decimals, so
// 12.3450 is "12.345" here and two decimals there, and a float gets the shortest text that reads
// back as the same double. Dates still follow the display format.
QString Field::asString() const {
    const QVariant v = value();
    if (!v.isValid())
        return {};
    switch (m_type) {
    case FieldType::Money:
        return moneyPlainText(asCurrency());
    case FieldType::Float:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case FieldType::Bool:
        return asBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return formatDateLetters(asDate().startOfDay(),
                                 m_displayFormat.isEmpty() ? defaultDateFormat() : m_displayFormat);
    case FieldType::DateTime:
        return formatDateLetters(asDateTime(), m_displayFormat.isEmpty() ? defaultDateTimeFormat()
                                                                         : m_displayFormat);
    default:
        if (v.typeId() == qMetaTypeId<Currency>())
            return moneyPlainText(v.value<Currency>());
        return v.toString();
    }
}

QString Field::formatted(bool display) const {
    // The hook comes before everything else, even the test for NULL, so a hook has to cope with a
    // field that has no value.
    if (OnGetText)
        return OnGetText(*this, display);
    const QVariant v = value();
    if (!v.isValid())
        return {};
    // The edit format counts only when text for editing is asked for and one was given; otherwise
    // the display format serves both uses.
    const QString& format = display || m_editFormat.isEmpty() ? m_displayFormat : m_editFormat;
    switch (m_type) {
    case FieldType::Money:
        // Rounded to two decimals, halves away from zero, so a stored 1.2350 is shown as 1.24;
        // asString gives the amount with all its decimals.
        return asCurrency().toString(2);
    case FieldType::Bool: {
        // A flag shown by its two texts ("X;") is edited as it is shown.
        const QStringList texts = format.split(QLatin1Char(';'));
        if (texts.size() == 2)
            return asBool() ? texts.at(0) : texts.at(1);
        return asString();
    }
    case FieldType::Date:
        return formatDateLetters(asDate().startOfDay(),
                                 format.isEmpty() ? defaultDateFormat() : format);
    case FieldType::DateTime:
        return formatDateLetters(asDateTime(), format.isEmpty() ? defaultDateTimeFormat() : format);
    case FieldType::Blob:
        return display ? QStringLiteral("(BLOB)") : QString();
    default:
        return asString();
    }
}

QString Field::displayText() const {
    return formatted(true);
}

QString Field::editText() const {
    return formatted(false);
}

void Field::setValue(const QVariant& value) {
    m_dataset->setCell(*this, value);
}

void Field::setAsString(const QString& text) {
    // A hook takes over completely and has to store the value itself. Without one, flag text that
    // matches neither of the two words goes on to setValue below, so "true" or "1" is still
    // understood.
    if (OnSetText) {
        OnSetText(*this, text);
        return;
    }
    // A flag shown by its two texts ("X;") takes them as typed: the first sets it, the
    // second (often empty) clears it.
    if (m_type == FieldType::Bool) {
        const QStringList texts = m_displayFormat.split(QLatin1Char(';'));
        if (texts.size() == 2) {
            const QString typed = text.trimmed();
            if (typed.compare(texts.at(0).trimmed(), Qt::CaseInsensitive) == 0) {
                setValue(true);
                return;
            }
            if (typed.compare(texts.at(1).trimmed(), Qt::CaseInsensitive) == 0) {
                setValue(false);
                return;
            }
        }
    }
    setValue(text);
}

int Field::displayWidth() const {
    if (m_displayWidth > 0)
        return m_displayWidth;
    switch (m_type) {
    case FieldType::String:
        // Long text is held to 40 characters: VARCHAR(200) gets 40, VARCHAR(12) gets 12, and a
        // column of unknown length gets 20.
        return m_size > 0 ? qMin(m_size, 40) : 20;
    case FieldType::Integer:
        return 10;
    case FieldType::Float:
    case FieldType::Money:
        return 14;
    case FieldType::Bool:
        return 5;
    case FieldType::Date:
        return 10;
    case FieldType::DateTime:
        // The length of yyyy/mm/dd hh:nn:ss: ten for the date, one blank and eight for the time.
        return 19;
    default:
        return 10;
    }
}

Qt::Alignment Field::alignment() const {
    if (m_alignment)
        return m_alignment;
    return (isNumeric(m_type) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// ---------------------------------------------------------------------------------------
// Dataset: set-up

Dataset::Dataset(Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection) {}

// The entry has to leave the master's list here: after the destructor of QObject it would be a
// null QPointer, which no longer compares equal to this object.
Dataset::~Dataset() {
    if (m_master)
        m_master->m_details.removeAll(QPointer<Dataset>(this));
}

// The name is written into statement text and not bound as a value, hence the check. A table and a
// query exclude each other: each setter clears the other's text, because selectText looks at
// m_table first.
void Dataset::setTableName(const QString& table) {
    checkIdentifier(table);
    m_table = table;
    m_select.clear();
}

// Takes effect at the next open or reload. The values are bound ahead of the master link values,
// in the order in which selectText writes the question marks.
void Dataset::setWhere(const QString& where, const QVariantList& params) {
    m_where = where;
    m_whereParams = params;
}

void Dataset::setQuery(const QString& select, const QVariantList& params) {
    m_select = select;
    m_params = params;
    m_table.clear();
}

// Names set by the caller win over the primary key. That key is known only after readTableInfo, so
// before the first open a table without key names of its own still counts as not modifiable.
QStringList Dataset::keyFields() const {
    return m_keyNames.isEmpty() ? m_primaryKey : m_keyNames;
}

bool Dataset::canModify() const {
    const QString table = m_table.isEmpty() ? m_updateTable : m_table;
    return !m_readOnly && !table.isEmpty() && !keyFields().isEmpty();
}

// Makes the field or changes the existing one, so hooks already set on it stay. The type given
// here is not replaced by readMetadata, and a size of 0 leaves the size to the column. The field
// sits behind a unique_ptr, so the reference returned stays valid while m_fields grows.
Field& Dataset::declareField(const QString& name, FieldType type, int size) {
    Field* f = findField(name);
    if (!f) {
        m_fields.push_back(std::unique_ptr<Field>(new Field(this, name)));
        f = m_fields.back().get();
        f->m_index = static_cast<int>(m_fields.size()) - 1;
        m_byName.insert(name.toLower(), f);
    }
    f->m_name = name;
    f->m_type = type;
    f->m_typeDeclared = true;
    if (size > 0)
        f->m_size = size;
    return *f;
}

Field& Dataset::addCalculatedField(const QString& name, FieldType type) {
    Field& f = declareField(name, type);
    f.m_calculated = true;
    return f;
}

Field* Dataset::findField(const QString& name) const {
    return m_byName.value(name.toLower(), nullptr);
}

Field& Dataset::field(const QString& name) const {
    Field* f = findField(name);
    if (!f)
        throw Error(msg("dataset.fieldNotFound").arg(name));
    return *f;
}

QList<Field*> Dataset::fieldList(const QString& names) const {
    QList<Field*> out;
    for (const QString& n : splitNames(names))
        out << &field(n);
    return out;
}

void Dataset::checkActive() const {
    if (!active())
        throw Error(msg("dataset.cannotPerformOperationClosedDataset"));
}

void Dataset::checkCanModify() const {
    if (!canModify())
        throw Error(msg("dataset.cannotModifyReadOnlyDataset"));
}

// ---------------------------------------------------------------------------------------
// Opening

QString Dataset::selectText(QVariantList& params) const {
    // Text and values are built side by side: params has to follow the order of the question
    // marks, the caller's own first and then one for each detail link.
    QStringList conditions;
    QString sql;
    if (!m_table.isEmpty()) {
        sql = QStringLiteral("SELECT * FROM ") + m_table;
        if (!m_where.trimmed().isEmpty())
            conditions << QLatin1Char('(') + m_where + QLatin1Char(')');
        params = m_whereParams;
    } else {
        if (m_select.trimmed().isEmpty())
            throw Error(msg("dataset.datasetHasNeitherTableNor"));
        params = m_params;
        // Without a master the query goes out exactly as given; m_orderBy is not added to it.
        if (!m_master)
            return m_select;
        // With a master the query becomes a subquery, so the link condition can be put on its
        // result columns whatever the query itself contains. The alias is there because some
        // databases ask for a name on a subquery.
        sql = QStringLiteral("SELECT * FROM (") + m_select + QStringLiteral(") orvel_detail");
    }
    for (int i = 0; i < m_detailLinks.size(); ++i) {
        conditions << m_detailLinks.at(i) + QStringLiteral(" = ?");
        // A master without a current row leaves invalid link values, bound as NULL; "= NULL" is
        // true for no row, so the detail is then empty.
        params << m_linkValues.value(i);
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (!m_orderBy.trimmed().isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_orderBy;
    return sql;
}

void Dataset::readTableInfo(const QString& table) {
    m_columns.clear();
    m_primaryKey.clear();
    // A query without an update table has no columns or key to look up, and canModify then refuses
    // every change.
    if (table.isEmpty())
        return;
    checkIdentifier(table);
    for (const TableColumn& column : m_dialect->tableColumns(m_connection, table)) {
        ColumnInfo c;
        c.type = typeFromDeclared(column.declaredType);
        c.size = sizeFromDeclared(column.declaredType);
        c.notNull = column.notNull;
        c.hasDefault = column.hasDefault;
        c.autoIncrement = column.autoIncrement;
        m_columns.insert(column.name.toLower(), c);
    }
    // Finding no columns is taken as the sign that there is no such table, which gives a clear
    // message before the SELECT is run.
    if (m_columns.isEmpty())
        throw Error(msg("dataset.tableDoesNotExist").arg(table));
    m_primaryKey = m_dialect->primaryKey(m_connection, table);
}

void Dataset::readMetadata(const QSqlQuery& q) {
    const QSqlRecord rec = q.record();
    // Columns of the result first, in their order, then calculated fields; a field object
    // survives a new Open so that the hooks a screen gave it stay.
    std::vector<std::unique_ptr<Field>> old;
    // The old fields are moved out one by one as the result asks for them; what is left in old
    // afterwards has no column in this result.
    old.swap(m_fields);
    m_byName.clear();
    auto take = [&](const QString& name) -> std::unique_ptr<Field> {
        // A field already taken leaves a null pointer and is skipped, so a second result column of
        // the same name gets a field of its own. Lookups by name then find the later one.
        for (auto& f : old)
            if (f && f->m_name.compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    for (int i = 0; i < rec.count(); ++i) {
        const QString name = rec.fieldName(i);
        std::unique_ptr<Field> f = take(name);
        if (!f)
            f.reset(new Field(this, name));
        const ColumnInfo column = m_columns.value(name.toLower());
        const bool inTable = m_columns.contains(name.toLower());
        // The first source that knows the type decides: the table's declaration, then the type the
        // driver reports as declared, then the type of its values. An expression in a query often
        // gets as far as the last one. A type given to declareField is kept.
        if (!f->m_typeDeclared) {
            FieldType t = inTable ? column.type : FieldType::Unknown;
            if (t == FieldType::Unknown)
                t = typeFromDeclared(m_dialect->resultColumnType(q, i));
            if (t == FieldType::Unknown)
                t = typeFromMeta(rec.field(i));
            f->m_type = t;
        }
        if (f->m_size == 0)
            f->m_size = column.size;
        f->m_inTable = inTable;
        // A name that the result supplies is a real column, even if a calculated field was
        // declared under it earlier.
        f->m_calculated = false;
        f->m_autoIncrement = inTable && column.autoIncrement;
        // Unless the screen decided it, a field is required only when an empty value has no way to
        // be filled: a NOT NULL column with neither a default nor an automatic number.
        if (!f->m_requiredDeclared)
            f->m_required =
                inTable && column.notNull && !column.hasDefault && !column.autoIncrement;
        f->m_index = static_cast<int>(m_fields.size());
        m_byName.insert(name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
    for (auto& f : old) {
        if (!f)
            continue;
        // A declared field that the result lacks is an error, except for calculated fields. Those
        // are put behind the columns, which readRows depends on: it stores result column i in cell
        // i.
        if (!f->m_calculated)
            throw Error(msg("dataset.fieldNotFound").arg(f->m_name));
        f->m_index = static_cast<int>(m_fields.size());
        m_byName.insert(f->m_name.toLower(), f.get());
        m_fields.push_back(std::move(f));
    }
    const QStringList keys = keyFields();
    for (auto& f : m_fields) {
        f->m_key = keys.contains(f->m_name, Qt::CaseInsensitive);
        if (f->m_inTable)
            checkIdentifier(f->m_name); // Post writes these names into its statements
    }
    // Each key field has to be in the result as well, since post, remove and refresh take the key
    // values from the row in memory.
    for (const QString& k : keys) {
        checkIdentifier(k);
        if (!findField(k))
            throw Error(msg("dataset.fieldNotFound").arg(k));
    }
}

// Gives a value from the database the one form kept for its field type, so the code behind it need
// not care what the driver delivered. It is more lenient than convert: a date that cannot be read
// becomes NULL. Money that is no number or out of range still throws.
QVariant Dataset::normalise(const Field& f, const QVariant& v) const {
    if (v.isNull())
        return {};
    switch (f.m_type) {
    case FieldType::Money:
        return QVariant::fromValue(moneyOf(v));
    case FieldType::Date: {
        const QDate d = toDate(v);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        const QDateTime d = toDateTime(v);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Bool:
        return v.typeId() == QMetaType::Bool ? v : QVariant(v.toLongLong() != 0);
    case FieldType::Float:
        return v.typeId() == QMetaType::Double ? v : QVariant(v.toDouble());
    case FieldType::Integer:
        return v.typeId() == QMetaType::QString ? QVariant(v.toLongLong()) : v;
    case FieldType::String:
        return v.typeId() == QMetaType::QString ? v : QVariant(v.toString());
    default:
        return v;
    }
}

void Dataset::calculate(Row& row) {
    if (!OnCalcFields)
        return;
    bool any = false;
    for (auto& f : m_fields)
        if (f->m_calculated) {
            // Cleared first, so a handler that sets nothing for this row leaves NULL and not the
            // result of an earlier run.
            row[f->m_index] = QVariant();
            any = true;
        }
    if (!any)
        return;
    // While the guard lives, field reads look at this row and setCell writes into it, which lets
    // the handler use ordinary fields although the row may not be the current one, or not yet be
    // shown.
    PeekGuard guard(m_peek, &row, m_calculating, true);
    OnCalcFields(*this);
}

namespace {
// The rows read when a dataset opens, and at each later read: enough for a screen or a grid
// page at once, and few enough statements' worth of work for a walk over every row.
constexpr int FirstRows = 100;
constexpr int MoreRows = 1000;
} // namespace

void Dataset::startReading() {
    stopReading();
    QVariantList params;
    const QString sql = selectText(params);
    m_reader = m_connection.readRows(sql, params);
}

// The stored error goes together with the reader, so a failure of an earlier statement is not
// thrown at the next one.
void Dataset::stopReading() {
    m_reader.reset();
    m_readError = nullptr;
}

// Reads up to count rows into m_all and returns how many of them pass the filter. With a narrow
// filter that can be 0 while more rows wait, so 0 is no sign of the end; callers look at m_reader
// for that.
int Dataset::readRows(int count, bool announce) {
    if (!m_reader) {
        // The failure is thrown again at each later call, so a caller that caught it once cannot
        // take the break for the end of the rows.
        if (m_readError)
            std::rethrow_exception(m_readError);
        return 0;
    }
    if (m_unidirectional)
        releaseBehindCurrent();
    const int columns = m_reader->query().record().count();
    const int fieldTotal = fieldCount();
    std::vector<Field*> fields;
    // readMetadata gave the result columns the first places in m_fields, so position is enough
    // here and no name is looked up for each cell.
    for (int i = 0; i < columns; ++i)
        fields.push_back(m_fields[static_cast<size_t>(i)].get());
    std::vector<int> shown;
    try {
        for (int n = 0; n < count; ++n) {
            if (!m_reader->next()) {
                m_reader.reset();
                break;
            }
            Row row;
            row.resize(fieldTotal);
            QVariant* cells = row.data();
            for (int i = 0; i < columns; ++i) {
                const Field& f = *fields[static_cast<size_t>(i)];
                QVariant v = m_reader->value(i);
                // Text and whole numbers come as they are kept; only the rest is converted. A
                // NULL arrives as a typed null, which is not an invalid QVariant: it is
                // normalised.
                if (!v.isNull() &&
                    ((f.m_type == FieldType::String && v.typeId() == QMetaType::QString) ||
                     (f.m_type == FieldType::Integer && v.typeId() == QMetaType::LongLong)))
                    cells[i] = std::move(v);
                else
                    cells[i] = normalise(f, v);
            }
            // Calculated before the filter is asked, because the predicate may test a calculated
            // field.
            calculate(row);
            m_all.push_back(std::move(row));
            if (passes(static_cast<int>(m_all.size()) - 1))
                shown.push_back(static_cast<int>(m_all.size()) - 1);
            else if (m_unidirectional)
                m_all.back() = Row();
        }
    } catch (...) {
        // The rows after this one are never shown as if there were none.
        m_reader.reset();
        // Rows of this batch that were read before the failure are in m_all but not in m_view, so
        // they are not shown.
        m_readError = std::current_exception();
        throw;
    }
    if (shown.empty())
        return 0;
    // The new rows join m_view together because the range has to be announced before the count
    // changes: with 100 rows shown and 1000 new ones, listeners hear 100 to 1099 and then see them
    // appear.
    const int first = fetchedCount();
    const bool tell = announce && !quiet();
    if (tell)
        emit rowsFetchBegun(first, first + static_cast<int>(shown.size()) - 1);
    m_view.insert(m_view.end(), shown.begin(), shown.end());
    if (tell)
        emit rowsFetchEnded();
    return static_cast<int>(shown.size());
}

void Dataset::releaseBehindCurrent() {
    // Nothing is emptied during an edit or insert, or while the cursor is still on the first row.
    if (m_cur <= 0 || m_state != State::Browse)
        return;
    // m_released counts rows of m_all, not rows shown. With the cursor on shown row 5, stored as
    // row 9 of m_all, rows 0 to 8 are emptied. They keep their places, so the indexes in m_view
    // stay right.
    const int upTo = m_view[static_cast<size_t>(m_cur)];
    for (; m_released < upTo; ++m_released)
        m_all[static_cast<size_t>(m_released)] = Row();
}

// Finds the first shown row that still has its cells. The binary search works because m_view is
// kept in ascending order, by insertRow too. moveBy and setRecNo do not go back beyond this row.
int Dataset::firstKept() const {
    if (m_released == 0)
        return 0;
    return static_cast<int>(std::lower_bound(m_view.begin(), m_view.end(), m_released) -
                            m_view.begin());
}

QVariantList Dataset::currentValues() const {
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer;
    if (m_cur < 0)
        return {};
    return m_all[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])];
}

// Lets const methods read further rows. The loop goes on until enough rows pass the filter or the
// reader is used up; a stored error makes readRows throw, which ends it as well. Asking for the
// largest int means all rows.
void Dataset::ensureShown(int shown, bool announce) const {
    auto* self = const_cast<Dataset*>(this);
    while (fetchedCount() < shown && (m_reader || m_readError))
        self->readRows(qMax(MoreRows, shown - fetchedCount()), announce);
}

// The count is exact only because every remaining row is read first. Where it is enough to know
// whether there is a row, isEmpty stops after the first batch that shows one.
int Dataset::recordCount() const {
    ensureShown(std::numeric_limits<int>::max());
    return fetchedCount();
}

bool Dataset::isEmpty() const {
    ensureShown(1);
    return m_view.empty();
}

void Dataset::fetchMore() {
    readRows(MoreRows, true);
}

bool Dataset::passes(int allIndex) {
    if (!m_filtered || !m_filter)
        return true;
    // The predicate reads through the ordinary fields, so the guard points them at the row being
    // tested instead of the current one.
    PeekGuard guard(m_peek, &m_all[static_cast<size_t>(allIndex)], m_calculating, false);
    return m_filter(*this);
}

// Tests again only the rows already read; those still to come are tested one by one in readRows.
void Dataset::rebuildView() {
    m_view.clear();
    m_view.reserve(m_all.size());
    for (int i = 0; i < static_cast<int>(m_all.size()); ++i)
        if (passes(i))
            m_view.push_back(i);
}

void Dataset::open() {
    if (active())
        return;
    runEvent(BeforeOpen);
    m_dialect = &m_connection.dialect();
    const QString updateTable = m_table.isEmpty() ? m_updateTable : m_table;
    readTableInfo(updateTable); // checks the name
    // Taken before the statement is built, which binds them, and kept afterwards so that
    // masterScrolled can tell whether the master has moved to other values.
    m_linkValues = masterLinkValues();
    m_all.clear();
    m_released = 0;
    m_view.clear();
    try {
        startReading();
        // The fields have to exist before the first row is taken, since readRows goes by their
        // number, types and order.
        readMetadata(m_reader->query());
        // Where the reader asks to be read at once, all rows are taken; otherwise the first 100
        // do. Nothing is announced, because notifyReset tells the listeners about all rows at
        // once.
        ensureShown(m_reader->readNow() ? std::numeric_limits<int>::max() : FirstRows, false);
    } catch (...) {
        // The state is still Inactive here, so emptying the lists leaves the dataset as closed as
        // before and open can be tried again.
        stopReading();
        m_all.clear();
        m_released = 0;
        m_view.clear();
        throw;
    }
    m_cur = m_view.empty() ? -1 : 0;
    // The cursor counts as being at the beginning although it stands on a row. With no rows both
    // flags are set, and a loop that runs until the end does not start.
    m_bof = true;
    m_eof = m_view.empty();
    m_modified = false;
    setState(State::Browse);
    notifyReset();
    runEvent(AfterOpen);
    notifyDetails();
    if (!isEmpty())
        runEvent(AfterScroll);
}

void Dataset::close() {
    if (!active())
        return;
    // An edit under way is thrown away, not posted; a caller that wants to keep it has to post
    // before closing.
    if (m_state != State::Browse) {
        m_buffer.clear();
        m_original.clear();
    }
    if (!quiet())
        emit resetBegun();
    stopReading();
    m_all.clear();
    m_released = 0;
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    // Set directly and not through setState, so stateChanged is sent only after resetEnded, when
    // listeners already see an empty dataset.
    m_state = State::Inactive;
    if (!quiet()) {
        emit resetEnded();
        emit stateChanged();
    }
    notifyDetails();
    runEvent(AfterClose);
}

void Dataset::refresh() {
    checkActive();
    checkBrowseMode();
    // The key is remembered and not just the position, since the record may stand elsewhere once
    // the rows are read again; the old position serves only when there is no key or the record is
    // gone.
    QVariantList key;
    if (m_cur >= 0 && !keyFields().isEmpty())
        key = keyValues(m_all[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])]);
    reloadRows(key, m_cur);
    notifyDetails();
}

// Reads only the current row again, by its key. False means that there is no row, key or table to
// go by, or that the record no longer exists; the values in memory then stay as they were. The
// filter is not asked again, so the row remains shown.
bool Dataset::refreshRecord() {
    checkActive();
    checkBrowseMode();
    if (m_cur < 0 || keyFields().isEmpty() || m_table.isEmpty())
        return false;
    Row& row = m_all[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])];
    QVariantList params;
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE %2").arg(m_table, keyCondition(row, params));
    QSqlQuery q = run(m_connection, sql, params);
    const QSqlRecord rec = q.record();
    if (!q.next())
        return false;
    for (int c = 0; c < rec.count(); ++c)
        if (Field* f = findField(rec.fieldName(c)); f && !f->m_calculated)
            row[f->m_index] = normalise(*f, q.value(c));
    q.finish();
    calculate(row);
    if (!quiet())
        emit rowChanged(m_cur);
    return true;
}

// Runs the statement again with the current link values and keeps the fields as they are. The
// cursor goes to the row with the given key, or else to fallbackRow held within the rows: a
// fallback of 7 with 5 rows gives position 4.
void Dataset::reloadRows(const QVariantList& key, int fallbackRow) {
    if (!quiet())
        emit resetBegun();
    // No row is current while the lists are refilled; the old position could lie beyond the
    // emptied m_view if a filter or handler reads a field.
    m_cur = -1;
    try {
        m_all.clear();
        m_released = 0;
        m_view.clear();
        startReading();
        ensureShown(m_reader->readNow() ? std::numeric_limits<int>::max() : FirstRows, false);
        if (!key.isEmpty()) {
            QList<Field*> fields;
            for (const QString& k : keyFields())
                fields << &field(k);
            // May read far beyond the first rows, and to the very end when the record no longer
            // exists.
            m_cur = findRow(fields, key, LocateOption::CaseSensitive, false);
        }
        if (m_cur < 0) {
            ensureShown(fallbackRow + 1, false);
            if (!m_view.empty())
                m_cur = qBound(0, fallbackRow, fetchedCount() - 1);
        }
    } catch (...) {
        stopReading();
        m_all.clear();
        m_released = 0;
        m_view.clear();
        m_cur = -1;
        m_bof = m_eof = true;
        // resetBegun has already gone out, so listeners get the matching end on failure too.
        if (!quiet())
            emit resetEnded();
        throw;
    }
    m_bof = m_cur <= 0;
    m_eof = m_view.empty();
    if (!quiet()) {
        emit resetEnded();
        emit currentRowChanged(m_cur);
    }
}

// ---------------------------------------------------------------------------------------
// Values

QVariant Dataset::cell(int index) const {
    // A peeked row wins over the buffer, so a filter or a calculation can look at another row
    // while this one is being edited.
    if (m_peek)
        return m_peek->value(index);
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(index);
    if (m_cur < 0)
        return {};
    return m_all[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])].value(index);
}

void Dataset::setCell(Field& f, const QVariant& v) {
    // Inside OnCalcFields a value goes straight into the row being calculated, whatever the state
    // and with no events or signals. Only calculated fields may be set, and a value that does not
    // convert becomes NULL.
    if (m_calculating) {
        if (!f.m_calculated)
            throw Error(msg("dataset.onlyCalculatedFieldsCanSet"));
        (*m_peek)[f.m_index] = convert(f, v).value_or(QVariant());
        return;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        throw Error(msg("dataset.datasetNotEditInsertMode"));
    if (f.m_readOnly || f.m_calculated)
        throw Error(msg("dataset.fieldCannotModified").arg(f.displayLabel()));
    const std::optional<QVariant> converted = convert(f, v);
    if (!converted)
        throw Error(msg("dataset.notValidValueField").arg(v.toString(), f.displayLabel()));
    const size_t i = static_cast<size_t>(f.m_index);
    // The new value is stored before OnValidate runs, so the handler can read it from the field.
    // It refuses the value by throwing, and the old one is then put back.
    QVariant old = m_buffer[f.m_index];
    m_buffer[f.m_index] = *converted;
    if (f.OnValidate) {
        try {
            f.OnValidate(f);
        } catch (...) {
            m_buffer[f.m_index] = old;
            throw;
        }
    }
    // These marks choose the columns writeRow sends, so a field is marked only once its value has
    // passed validation.
    m_changed[i] = true;
    m_modified = true;
    // Calculated before OnChange, so that handler already finds calculated fields that match the
    // new value.
    calculate(m_buffer);
    if (f.OnChange)
        f.OnChange(f);
    if (!quiet())
        emit rowChanged(m_cur);
    notifyDetails(); // a detail follows its master's link fields as they are typed
}

QVariant Dataset::valueAt(int row, int fieldIndex) const {
    if (row >= 0)
        ensureShown(row + 1);
    if (row < 0 || row >= fetchedCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    // Until post, m_all holds the old values of the row being edited, or an empty placeholder for
    // a new one; what the user typed is only in the buffer.
    if (row == m_cur && (m_state == State::Edit || m_state == State::Insert))
        return m_buffer.value(fieldIndex);
    return m_all[static_cast<size_t>(m_view[static_cast<size_t>(row)])].value(fieldIndex);
}

QString Dataset::displayTextAt(int row, int fieldIndex) const {
    return textAt(row, fieldIndex, true);
}

QString Dataset::editTextAt(int row, int fieldIndex) const {
    return textAt(row, fieldIndex, false);
}

QString Dataset::textAt(int row, int fieldIndex, bool display) const {
    if (row >= 0)
        ensureShown(row + 1);
    if (row < 0 || row >= fetchedCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const Field& f = field(fieldIndex);
    // The current row is read without a guard on purpose: cell then finds the edit buffer, which a
    // peeked row would hide.
    if (row == m_cur)
        return display ? f.displayText() : f.editText();
    // The field's own text rules and hooks, read on that row.
    auto* self = const_cast<Dataset*>(this);
    PeekGuard guard(self->m_peek,
                    &self->m_all[static_cast<size_t>(m_view[static_cast<size_t>(row)])],
                    self->m_calculating, false);
    return display ? f.displayText() : f.editText();
}

// ---------------------------------------------------------------------------------------
// Cursor

void Dataset::notifyCurrent() {
    if (!quiet())
        emit currentRowChanged(m_cur);
}

// Sent after the rows have changed, as a signal to read everything again, for changes that were
// not announced one by one.
void Dataset::notifyReset() {
    if (quiet())
        return;
    emit resetBegun();
    emit resetEnded();
    emit currentRowChanged(m_cur);
}

void Dataset::moveTo(int viewRow, bool) {
    // Listeners hear of the move first, then the details follow, and AfterScroll runs last, so its
    // handler finds the details already on the new row. The flags for beginning and end are the
    // caller's business and are set before this call.
    m_cur = viewRow;
    notifyCurrent();
    notifyDetails();
    runEvent(AfterScroll);
}

void Dataset::first() {
    checkActive();
    checkBrowseMode();
    runEvent(BeforeScroll);
    // Rows behind the cursor have been emptied, so the way back to the first one is to run the
    // statement again.
    if (m_released > 0) {
        reloadRows({}, 0);
        m_bof = true;
        m_eof = m_view.empty();
        notifyDetails();
        runEvent(AfterScroll);
        return;
    }
    ensureShown(1);
    m_bof = true;
    m_eof = m_view.empty();
    moveTo(m_view.empty() ? -1 : 0, true);
}

void Dataset::last() {
    checkActive();
    checkBrowseMode();
    runEvent(BeforeScroll);
    // Going to the end reads all rows. With none the count is 0, and the position becomes -1,
    // which means no current row.
    const int count = recordCount();
    m_eof = true;
    m_bof = m_view.empty();
    moveTo(count - 1, true);
}

// Returns the distance really moved, negative when going back. From position 2 of 5 rows,
// moveBy(10) stops at position 4, sets m_eof and returns 2.
int Dataset::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    // The end flag is set only by a move that tries to pass the last row, not by reaching it. A
    // loop calling next until the end therefore still handles the last row, and one more call does
    // nothing.
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    runEvent(BeforeScroll);
    // Worked out in long long, so a very large distance cannot overflow before it is held within
    // the rows.
    long long target = static_cast<long long>(m_cur) + distance;
    if (target >= fetchedCount())
        ensureShown(static_cast<int>(qMin<long long>(target + 1, std::numeric_limits<int>::max())));
    m_bof = m_eof = false;
    if (m_view.empty()) {
        m_bof = m_eof = true;
        moveTo(-1, false);
        return 0;
    }
    if (target >= fetchedCount()) {
        target = fetchedCount() - 1;
        m_eof = true;
    }
    if (target < 0) {
        target = 0;
        m_bof = true;
    }
    // Emptied rows cannot be shown, so a move back stops at the oldest row still kept and treats
    // it as the beginning.
    if (target < firstKept()) {
        target = firstKept();
        m_bof = true;
    }
    const int moved = static_cast<int>(target) - m_cur;
    moveTo(static_cast<int>(target), false);
    return moved;
}

void Dataset::next() {
    moveBy(1);
}

void Dataset::prior() {
    moveBy(-1);
}

// Counts from 1. A number outside the rows, or that of the current row, changes nothing and runs
// no events.
void Dataset::setRecNo(int recNo) {
    checkActive();
    if (recNo >= 1)
        ensureShown(recNo);
    if (recNo < 1 || recNo > fetchedCount() || recNo == this->recNo())
        return;
    // A row that has been emptied is replaced by the oldest one still kept.
    recNo = qMax(recNo, firstKept() + 1);
    checkBrowseMode();
    runEvent(BeforeScroll);
    m_bof = m_eof = false;
    moveTo(recNo - 1, false);
}

// ---------------------------------------------------------------------------------------
// Editing

void Dataset::setState(State s) {
    if (m_state == s)
        return;
    m_state = s;
    if (!quiet())
        emit stateChanged();
}

// Ends an edit before the cursor or the rows change. Changed values are posted, so an error from
// the database or a missing required value can come out of a plain next or locate; the cursor has
// then not moved. An untouched edit is cancelled, and an untouched new row disappears.
void Dataset::checkBrowseMode() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Dataset::edit() {
    checkActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (isEmpty()) {
        insert();
        return;
    }
    checkCanModify();
    runEvent(BeforeEdit);
    // m_original keeps the values as read, so the UPDATE finds the record by its old key even when
    // a key field is being changed. m_all is not touched until post, which is why cancel only has
    // to drop the buffer.
    m_original = m_all[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])];
    m_buffer = m_original;
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    setState(State::Edit);
    runEvent(AfterEdit);
}

void Dataset::insert() {
    insertRow(false);
}

void Dataset::append() {
    insertRow(true);
}

void Dataset::insertRow(bool atEnd) {
    checkActive();
    checkBrowseMode();
    checkCanModify();
    runEvent(BeforeInsert);
    runEvent(BeforeScroll);
    const int oldRow = m_cur;
    // Appending goes after the last row, so every row is read first.
    const int position = atEnd || m_cur < 0 ? recordCount() : m_cur;
    m_buffer = Row();
    m_buffer.resize(fieldCount());
    m_original = m_buffer;
    m_changed.assign(m_fields.size(), false);
    // The placeholder row keeps the place of the new row among the rows shown.
    const int allIndex = position < fetchedCount() ? m_view[static_cast<size_t>(position)]
                                                   : static_cast<int>(m_all.size());
    if (!quiet())
        emit rowInsertBegun(position);
    // Indexes from the new row's place on move up with the rows of m_all. With m_view at 0, 2, 5
    // and an insert at position 1, they become 0, 3, 6, and the new index goes in between: 0, 2,
    // 3, 6.
    if (allIndex < static_cast<int>(m_all.size())) {
        for (int& v : m_view)
            if (v >= allIndex)
                ++v;
    }
    m_all.insert(m_all.begin() + allIndex, m_buffer);
    m_view.insert(m_view.begin() + position, allIndex);
    m_cur = position;
    m_bof = m_eof = false;
    // Set before rowInsertEnded, so a listener that reads the new row at once gets the buffer;
    // stateChanged waits until the defaults are filled in.
    m_state = State::Insert;
    if (!quiet())
        emit rowInsertEnded();
    // Link fields get the master's values before OnNewRecord runs, so a new detail belongs to the
    // master's current row and the handler can rely on it. They are written past setCell, which
    // allows read-only fields and runs no events, and marked as changed so that the INSERT
    // includes them.
    for (int i = 0; i < m_detailLinks.size(); ++i) {
        Field& f = field(m_detailLinks.at(i));
        m_buffer[f.m_index] =
            convert(f, m_master ? m_master->field(m_masterLinks.at(i)).value() : QVariant())
                .value_or(QVariant());
        m_changed[static_cast<size_t>(f.m_index)] = true;
    }
    try {
        runEvent(OnNewRecord);
        calculate(m_buffer);
    } catch (...) {
        // A failure while filling defaults takes the placeholder out again and returns the cursor
        // to the row it came from, so no half-made row stays behind.
        removeCurrentFromView();
        m_cur = oldRow < 0 ? (isEmpty() ? -1 : 0) : qMin(oldRow, fetchedCount() - 1);
        m_buffer.clear();
        m_state = State::Browse;
        notifyCurrent();
        throw;
    }
    // Defaults of a new row do not make it worth keeping: a row nobody typed into is
    // dropped when the cursor leaves it.
    m_modified = false;
    if (!quiet()) {
        emit stateChanged();
        emit rowChanged(m_cur);
    }
    notifyCurrent();
    notifyDetails();
    runEvent(AfterInsert);
    runEvent(AfterScroll);
}

void Dataset::removeCurrentFromView() {
    // The row removed is the one current when the removal starts: a listener of the signals
    // below (a grid moving its selection) may move the cursor meanwhile, which must not change
    // which row goes.
    const int row = m_cur;
    const int allIndex = m_view[static_cast<size_t>(row)];
    if (!quiet())
        emit rowRemoveBegun(row);
    // Both lists lose the row and later indexes move down: with m_view at 0, 2, 5, removing
    // position 1 deletes row 2 of m_all and leaves 0, 4.
    m_view.erase(m_view.begin() + row);
    m_all.erase(m_all.begin() + allIndex);
    for (int& v : m_view)
        if (v > allIndex)
            --v;
    // The cursor stays on a row that exists before anyone hears of the removal.
    m_cur = m_view.empty() ? -1 : qMin(row, static_cast<int>(m_view.size()) - 1);
    if (!quiet())
        emit rowRemoveEnded();
}

// The values come in the order of keyFields, which reloadRows uses again to pair them with their
// fields.
QVariantList Dataset::keyValues(const Row& row) const {
    QVariantList out;
    for (const QString& k : keyFields())
        out << row.value(field(k).m_index);
    return out;
}

void Dataset::writeRow() {
    const QString table = m_table.isEmpty() ? m_updateTable : m_table;
    QStringList columns;
    QVariantList params;
    for (auto& f : m_fields) {
        // Only changed columns are sent: other users' changes to other columns of the record
        // survive, and in an INSERT a column left alone gets its default from the database.
        if (!f->m_inTable || f->m_calculated || !m_changed[static_cast<size_t>(f->m_index)])
            continue;
        columns << f->m_name; // checked when the dataset opened
        params << m_buffer[f->m_index];
    }
    // A kept statement returns the columns of the dataset by name: its answer then keeps its
    // columns whatever is later added to the table.
    QString returning = QStringLiteral("*");
    if (m_writesKept) {
        QStringList read;
        for (auto& f : m_fields)
            if (f->m_inTable && !f->m_calculated)
                read << f->m_name;
        returning = read.join(QStringLiteral(", "));
    }
    QString sql;
    if (m_state == State::Insert) {
        sql =
            columns.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(table, returning)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                      .arg(table, columns.join(QStringLiteral(", ")),
                           QStringList(columns.size(), QStringLiteral("?"))
                               .join(QStringLiteral(", ")),
                           returning);
    } else {
        // An edit that changed nothing needs no statement; post still goes on and returns to
        // Browse.
        if (columns.isEmpty())
            return;
        // params already holds the new values, and keyCondition adds the key values behind them,
        // which is the order of the question marks in SET and WHERE.
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
                  .arg(table, columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?"),
                       keyCondition(m_original, params), returning);
    }
    // No row written means that the record was deleted or its key changed since it was read. Only
    // the key is compared, so changes others made to its other columns are not noticed here.
    if (writeOneRow(sql, params, table, true, m_state != State::Insert) == 0)
        throw Error(msg("dataset.recordChangedDeletedAnotherUser"));
}

// A key part without a value needs IS NULL, as "= NULL" would match nothing. It adds no parameter,
// so the question marks and the values appended to params stay equal in number.
QString Dataset::keyCondition(const Row& row, QVariantList& params) const {
    QStringList where;
    for (const QString& k : keyFields()) {
        const QVariant v = row.value(field(k).m_index);
        if (v.isValid()) {
            where << k + QStringLiteral(" = ?");
            params << v;
        } else {
            where << k + QStringLiteral(" IS NULL");
        }
    }
    return where.join(QStringLiteral(" AND "));
}

// Runs a statement meant for one row and returns the number of rows it touched. With returning
// set, the row as the database stored it is copied into m_buffer, which is how automatic numbers
// and defaults reach the dataset. byKey asks for the transaction that can undo a key matching
// several rows.
int Dataset::writeOneRow(const QString& sql, const QVariantList& params, const QString& table,
                         bool returning, bool byKey) {
    auto read = [&](QSqlQuery& q) {
        int rows = 0;
        if (returning) {
            const QSqlRecord rec = q.record();
            while (q.next()) {
                // Only the first row fills the buffer, but the loop reads on to count them: a
                // second one shows that the key is not unique.
                if (rows++ > 0)
                    continue;
                for (int c = 0; c < rec.count(); ++c)
                    if (Field* f = findField(rec.fieldName(c)); f && !f->m_calculated)
                        m_buffer[f->m_index] = normalise(*f, q.value(c));
            }
        } else {
            rows = q.numRowsAffected();
        }
        // The answer is released before the transaction ends, and a kept statement has to be free
        // for its next use.
        q.finish();
        return rows;
    };
    auto write = [&] {
        if (m_writesKept && returning) {
            QSqlQuery& kept = m_connection.queryPrepared(sql, params);
            m_connection.dialect().readMoneyExactly(kept);
            return read(kept);
        }
        QSqlQuery q = run(m_connection, sql, params);
        return read(q);
    };
    // Outside a transaction, an insert of one row of values writes that row or nothing: it
    // needs no transaction of its own (on PostgreSQL a BEGIN and a COMMIT would be two more
    // round trips for each row).
    if (!byKey && !m_connection.inTransaction())
        return write();
    // Within the caller's transaction when one is open (a failure makes it roll back); a key
    // that matched more than one row undoes the statement.
    m_connection.begin();
    int rows = 0;
    try {
        rows = write();
    } catch (...) {
        m_connection.rollback();
        throw;
    }
    if (rows > 1) {
        m_connection.rollback();
        throw Error(msg("dataset.keyTableDoesNotIdentify").arg(table));
    }
    m_connection.commit();
    return rows;
}

void Dataset::post() {
    checkActive();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Runs ahead of the check for required fields, so the handler can still fill them in.
    runEvent(BeforePost);
    for (auto& f : m_fields)
        if (f->m_required && !f->m_calculated && !m_buffer[f->m_index].isValid())
            throw Error(msg("dataset.fieldMustHaveValue").arg(f->displayLabel()));
    // writeRow may already have put returned values into the buffer when it fails. The copy brings
    // back what the user typed, and the dataset stays in its edit state so the post can be tried
    // again.
    const Row before = m_buffer;
    try {
        writeRow();
    } catch (...) {
        m_buffer = before;
        throw;
    }
    calculate(m_buffer);
    // The row goes into m_all before the state changes, because in Browse cell reads from there.
    // It stays shown even if it no longer passes the filter, until the filter is applied again.
    m_all[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])] = m_buffer;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    setState(State::Browse);
    if (!quiet())
        emit rowChanged(m_cur);
    runEvent(AfterPost);
    notifyDetails();
}

void Dataset::cancel() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    runEvent(BeforeCancel);
    const bool wasInsert = m_state == State::Insert;
    m_buffer.clear();
    m_original.clear();
    m_modified = false;
    m_state = State::Browse;
    // A cancelled new row has to take its placeholder out of both lists; a cancelled edit only
    // needs drawing again, since its stored row was never changed.
    if (wasInsert) {
        removeCurrentFromView();
        m_cur = isEmpty() ? -1 : qMin(m_cur, fetchedCount() - 1);
        m_bof = m_eof = isEmpty();
    } else if (!quiet()) {
        emit rowChanged(m_cur);
    }
    if (!quiet())
        emit stateChanged();
    runEvent(AfterCancel);
    if (wasInsert) {
        notifyCurrent();
        notifyDetails();
        runEvent(AfterScroll);
    }
}

void Dataset::remove() {
    checkActive();
    // A row that was not posted is not in the database, so removing it is the same as cancelling
    // it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (isEmpty())
        throw Error(msg("dataset.cannotPerformOperationEmptyDataset"));
    // Edits to a row about to be deleted are dropped, not posted; in Browse this call does
    // nothing.
    cancel();
    checkCanModify();
    runEvent(BeforeDelete);
    runEvent(BeforeScroll);
    const QString table = m_table.isEmpty() ? m_updateTable : m_table;
    QVariantList params;
    const QString sql =
        QStringLiteral("DELETE FROM %1 WHERE %2")
            .arg(table, keyCondition(m_all[static_cast<size_t>(m_view[static_cast<size_t>(m_cur)])],
                                     params));
    // The row leaves the lists only after the database has deleted it, so after an error here it
    // is still shown and current.
    if (writeOneRow(sql, params, table, false, true) == 0)
        throw Error(msg("dataset.recordChangedDeletedAnotherUser"));
    removeCurrentFromView();
    m_cur = isEmpty() ? -1 : qMin(m_cur, fetchedCount() - 1);
    m_bof = m_eof = isEmpty();
    runEvent(AfterDelete);
    notifyCurrent();
    notifyDetails();
    runEvent(AfterScroll);
}

// ---------------------------------------------------------------------------------------
// Locate, filter

int Dataset::findRow(const QList<Field*>& fields, const QVariantList& values, LocateOptions options,
                     bool announce) {
    if (fields.size() != values.size())
        throw Error(msg("dataset.locateNeedsOneValueEach"));
    // The values looked for are converted once, ahead of the walk, and each row then needs only a
    // comparison.
    QVariantList wanted;
    for (int k = 0; k < fields.size(); ++k) {
        Field* f = fields.at(k);
        // Text stays text so that a partial key is not turned into something else.
        const bool keepText = f->m_type == FieldType::String || f->m_type == FieldType::Unknown;
        const std::optional<QVariant> v = keepText ? values.at(k) : convert(*f, values.at(k));
        if (!v)
            return -1; // no row can hold a value of the wrong kind
        // For a text field the value is compared as text, so the number 12 is looked for as "12".
        wanted << (keepText && values.at(k).isValid() ? QVariant(values.at(k).toString()) : *v);
    }
    // The rows read so far, then further rows as they are read, up to the first match.
    for (int r = 0;; ++r) {
        // A batch may add no shown row when the filter is narrow, so reading goes on until there
        // is one or the reader is used up; -1 then means not found.
        while (r >= fetchedCount()) {
            if (!m_reader && !m_readError)
                return -1;
            readRows(MoreRows, announce);
        }
        const Row& row = m_all[static_cast<size_t>(m_view[static_cast<size_t>(r)])];
        bool all = true;
        for (int k = 0; k < fields.size() && all; ++k)
            all = matches(*fields.at(k), row[fields.at(k)->m_index], wanted.at(k), options);
        if (all)
            return r;
    }
}

bool Dataset::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    checkActive();
    checkBrowseMode();
    // The search comes before any event: when nothing matches, the cursor stays and no scroll
    // handler runs, though a pending edit has been posted by then.
    const int r = findRow(fieldList(fields), values, options);
    if (r < 0)
        return false;
    runEvent(BeforeScroll);
    m_bof = m_eof = false;
    moveTo(r, true);
    return true;
}

// Leaves the cursor and an edit under way alone. The search compares the stored values even for
// the row being edited, while a result taken from that row comes from the buffer.
QVariant Dataset::lookup(const QString& fields, const QVariantList& values,
                         const QString& resultField) {
    checkActive();
    const int r = findRow(fieldList(fields), values, {});
    return r < 0 ? QVariant() : valueAt(r, field(resultField).m_index);
}

void Dataset::setFilter(std::function<bool(Dataset&)> predicate) {
    m_filter = std::move(predicate);
    // With filtering off the predicate is only kept for later; with it on, the rows are sifted
    // again at once and the cursor goes to the first.
    if (active() && m_filtered)
        setFiltered(true);
}

void Dataset::setFiltered(bool filtered) {
    // On a closed dataset the flag is only remembered; readRows applies it to the rows as they
    // come in.
    if (!active()) {
        m_filtered = filtered;
        return;
    }
    checkBrowseMode();
    m_filtered = filtered;
    runEvent(BeforeScroll);
    if (!quiet())
        emit resetBegun();
    // No new statement is run: the rows in memory are sifted again. If none of them passes,
    // ensureShown reads on until one does or the rows end.
    rebuildView();
    ensureShown(1, false);
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    if (!quiet())
        emit resetEnded();
    moveTo(m_cur, true);
}

// ---------------------------------------------------------------------------------------
// Master-detail

void Dataset::setMasterSource(Dataset* master, const QString& detailFields,
                              const QString& masterFields) {
    // The old master is left first, so a move of its cursor no longer reaches this dataset.
    if (m_master)
        m_master->m_details.removeAll(QPointer<Dataset>(this));
    m_master = master;
    m_detailLinks = master ? splitNames(detailFields) : QStringList();
    m_masterLinks = master ? splitNames(masterFields) : QStringList();
    // Fields pair up by position, the first detail field with the first master field, so both
    // lists need the same length. Without a master both are empty.
    if (m_detailLinks.size() != m_masterLinks.size())
        throw Error(msg("dataset.masterDetailLinkNeedsMany"));
    for (const QString& n : m_detailLinks + m_masterLinks)
        checkIdentifier(n);
    // Registered only after the names have been checked, so a refused link is not told of the
    // master's moves.
    if (master)
        master->m_details.append(QPointer<Dataset>(this));
    if (active())
        reloadForMaster();
}

void Dataset::notifyDetails() {
    if (quiet())
        return;
    // A detail that has since been destroyed leaves a null QPointer in the list and is passed
    // over.
    for (const QPointer<Dataset>& d : std::as_const(m_details))
        if (d)
            d->masterScrolled();
}

void Dataset::masterScrolled() {
    if (!active() || !m_master)
        return;
    // The link values are compared, not the rows. A master that moves to a row with the same
    // values, or has another field typed into, costs no query, which counts because setCell comes
    // here at every change.
    if (masterLinkValues() == m_linkValues)
        return;
    reloadForMaster();
}

QVariantList Dataset::masterLinkValues() const {
    QVariantList values;
    // A master that is missing, closed or without a row still gives one null for each link, so the
    // number of values matches the question marks.
    const bool hasRow = m_master && m_master->active() && m_master->recNo() > 0;
    for (const QString& m : m_masterLinks)
        values << (hasRow ? m_master->field(m).value() : QVariant());
    return values;
}

void Dataset::reloadForMaster() {
    // A pending detail row is posted before its rows are replaced. Its link fields were filled
    // when it was inserted, so it stays with the master row it was made for.
    checkBrowseMode();
    m_linkValues = masterLinkValues();
    reloadRows({}, 0);
    // This dataset may be a master too, so its own details follow in turn.
    notifyDetails();
    runEvent(AfterScroll);
}

// ---------------------------------------------------------------------------------------
// Controls

void Dataset::disableControls() {
    // Calls nest, and each needs its own enableControls; listeners are told only when the last one
    // has come.
    ++m_disabled;
}

void Dataset::enableControls() {
    // A call without a matching disableControls does nothing. When the count gets back to 0,
    // listeners receive the state, a full reset and the current row, and the details catch up with
    // wherever the cursor now stands.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    emit stateChanged();
    notifyReset();
    notifyDetails();
}

} // namespace orvel
