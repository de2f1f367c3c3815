/*
 * Turns dates into text and typed text into dates, using formats written in the program's own
 * letters, and keeps the regional settings those conversions share. LoadRegionalSettings fills
 * that state and the program-wide currency format; until it runs, the built-in defaults apply.
 * Output goes from formatDate through toQtDateTimeFormat to Qt, while parseDate takes only the
 * field order and the separators from the format and does the reading itself. GetSQLDate builds on
 * parseDate with the program-wide format. InitReportCurrencyMasks uses the currency format at the
 * time of the call, so the settings must be loaded before it.
 */
#include "foundation/dates.h"

#include "foundation/linksection.h"
#include "foundation/money.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/texts.h"

#include <QLocale>

#include <algorithm>

namespace orvel {

namespace {

struct RegionalState {
    QString dateFormat = QStringLiteral("yyyy/mm/dd");
    QChar separator = QLatin1Char('/');
};

// The state is built on the first call, so static initialisers of other source files can use it
// whatever order they run in.
RegionalState& regional() {
    static RegionalState s;
    return s;
}

// Appends literal text to a Qt format, quoted where Qt would read it as a pattern.
void appendLiteral(QString& out, const QString& text) {
    if (text.isEmpty())
        return;
    bool plain = true;
    // Only letters and apostrophes mean something to Qt, so "/" or ": " goes out bare, while "
    // o'clock" becomes "' o''clock'".
    for (QChar c : text)
        if (c.isLetter() || c == QLatin1Char('\''))
            plain = false;
    if (plain) {
        out += text;
        return;
    }
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("''"));
    out += QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

QString shortDateFormat() {
    return regional().dateFormat;
}
void setShortDateFormat(const QString& format) {
    regional().dateFormat = format;
}
QChar dateSeparator() {
    return regional().separator;
}
void setDateSeparator(QChar separator) {
    regional().separator = separator;
}

void LoadRegionalSettings(const QString& settingsFile) {
    const IniFile ini(settingsFile);
    const QString section = QStringLiteral("settings");
    regional().dateFormat =
        ini.value(section, QStringLiteral("datefmt"), QStringLiteral("yyyy/mm/dd"));
    CurrencyFormat& money = currencyFormat();
    money.symbol = ini.value(section, QStringLiteral("currsmbl"), QStringLiteral("$"));
    // A missing key counts as "L", which puts the symbol before the amount.
    const QString align = ini.value(section, QStringLiteral("curralign"), QStringLiteral("L"));
    if (align == QLatin1String("L") || align == QLatin1String("l")) {
        money.placement = 0;
    } else {
        money.placement = 1;
        money.negativePattern = 4;
    }
}

// Letters may come in any order and number, but all three must occur: "dd.mm.yyyy" passes, "dd/mm"
// fails for want of a year, and "dd:mm:yyyy" fails at the colon.
bool isShortDateFormat(const QString& format) {
    if (format.isEmpty() || format.size() > 20)
        return false;
    bool day = false, month = false, year = false;
    for (const QChar c : format) {
        const QChar l = c.toLower();
        day |= l == QLatin1Char('d');
        month |= l == QLatin1Char('m');
        year |= l == QLatin1Char('y');
        if (!QStringLiteral("dmy/-. ").contains(l))
            return false;
    }
    return day && month && year;
}

// Every m becomes a month here, with no regard for hours or quoted text, and "/" stays as it is:
// "DD/mm/YYYY" gives "dd/MM/yyyy". Formats that hold a time need toQtDateTimeFormat.
QString DateFormatToEditMask(const QString& format) {
    QString out = format;
    for (QChar& c : out) {
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d'))
            c = QLatin1Char('d');
        else if (lower == QLatin1Char('m'))
            c = QLatin1Char('M');
        else if (lower == QLatin1Char('y'))
            c = QLatin1Char('y');
    }
    return out;
}

// Walks the format one run of equal letters at a time, writing patterns straight to the result and
// collecting plain text until the next pattern. With "/" as separator, "hh:mm dd/mm/yyyy" gives
// "hh:mm dd/MM/yyyy": the first mm follows an hour and means minutes, the second follows a day and
// means the month.
QString toQtDateTimeFormat(const QString& format) {
    QString out;
    // Neighbouring pieces of text are gathered here and quoted together. Two quoted pieces written
    // side by side would meet in a doubled apostrophe, which Qt reads as a literal one.
    QString literal;
    // Set by an hour and cleared by a day, month or year; separators, seconds and n leave it
    // alone, so the colon in "h:mm" does not lose it.
    bool afterHour = false;
    const auto flush = [&] {
        appendLiteral(out, literal);
        literal.clear();
    };
    const auto put = [&](const QString& pattern) {
        flush();
        out += pattern;
    };
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        int run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == lower)
            ++run;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Without a closing quote the rest of the format is literal. For "'at' h" the closing
            // quote is at 3, so two characters are taken and reading goes on at 4.
            const int end = format.indexOf(c, i + 1);
            literal += format.mid(i + 1, (end < 0 ? format.size() : end) - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        // Tested before the switch, which would otherwise take each m of the marker for a month or
        // minutes.
        if (format.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0 ||
            format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            put(QStringLiteral("AP"));
            i += format.mid(i, 5).contains(QLatin1Char('/')) ? 5 : 4;
            continue;
        }
        if (format.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            put(QStringLiteral("A"));
            i += 3;
            continue;
        }
        // A character outside Latin-1 becomes 0 here and falls to the default case, as literal
        // text.
        const char l = lower.toLatin1();
        switch (l) {
        case 'd':
            put(QString(std::min(run, 4), QLatin1Char('d')));
            afterHour = false;
            break;
        case 'm':
            // Three or more m's are a month name even right after an hour.
            if (afterHour && run <= 2)
                put(QString(run, QLatin1Char('m')));
            else
                put(QString(std::min(run, 4), QLatin1Char('M')));
            afterHour = false;
            break;
        case 'n':
            put(QString(std::min(run, 2), QLatin1Char('m')));
            break;
        case 'y':
            // Qt knows only two and four y's; a single y would be printed as a letter.
            put(run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
            afterHour = false;
            break;
        case 'h':
            put(QString(std::min(run, 2), QLatin1Char('h')));
            afterHour = true;
            break;
        case 's':
            put(QString(std::min(run, 2), QLatin1Char('s')));
            break;
        case 'z':
            put(run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"));
            break;
        case '/':
            literal += QString(run, dateSeparator());
            break;
        default:
            literal += format.mid(i, run);
            break;
        }
        i += run;
    }
    // Text after the last pattern is still waiting here and would be lost.
    flush();
    return out;
}

QString formatDate(const QDate& date, const QString& format) {
    // The C locale keeps day and month names in English whatever the machine's locale.
    return QLocale::c().toString(date, toQtDateTimeFormat(format));
}

// Splits the text into number fields, pairs them with the letters of the format's order, and lets
// QDate judge the result. Digits without separators and separated fields take different routes to
// the same list, and every refusal throws the same error.
QDate parseDate(const QString& text, const QString& format, int language, const QDate& today) {
    const auto invalid = [&] { return Error(msg("dates.invalidDate", language).arg(text)); };
    // The order of day, month and year: the first of the three letters in the format.
    QString order;
    for (QChar c : format) {
        const QChar l = c.toLower();
        if ((l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) &&
            !order.contains(l))
            order += l;
    }
    if (order.size() != 3)
        order = QStringLiteral("ymd");
    // The separators the format uses ("/" standing for the date separator).
    QString separators = QString(dateSeparator());
    for (QChar c : format)
        if (!c.isLetterOrNumber() && c != QLatin1Char('/') && !c.isSpace())
            separators += c;

    QList<QString> parts;
    QString current;
    const QString typed = text.trimmed();
    // Digits only: the fields side by side in the format's order, the year of four or two
    // digits (20260315, 260315), or the day and month of the current year (0315).
    if (!typed.isEmpty() && typed.size() <= 8 && typed.size() % 2 == 0 &&
        std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isDigit(); }) &&
        typed.size() >= 4) {
        // With order "ymd", "20260315" is cut into widths 4, 2 and 2, and "260315" into 2, 2 and
        // 2.
        int at = 0;
        const QString fields = typed.size() == 4 ? QString(order).remove(QLatin1Char('y')) : order;
        for (QChar f : fields) {
            const int width = f == QLatin1Char('y') && typed.size() == 8 ? 4 : 2;
            parts << typed.mid(at, width);
            at += width;
        }
        // The last field is held back because the separated route also ends with its last field in
        // current; the checks below then serve both.
        current = parts.takeLast();
    }
    // At least four digits were required above, so the digits-only route leaves a field in parts,
    // and this loop then has nothing to read.
    for (QChar c : parts.isEmpty() ? typed : QString()) {
        if (c.isDigit()) {
            current += c;
        } else if (separators.contains(c) && !current.isEmpty()) {
            parts << current;
            current.clear();
        } else {
            // Reached by a letter, a leading separator or two separators in a row.
            throw invalid();
        }
    }
    // An empty last field means blank text or a trailing separator, as in "15/03/"; "12345" is
    // refused for its length.
    if (current.isEmpty() || current.size() > 4)
        throw invalid();
    parts << current;
    if (parts.size() == 2) // day and month of the current year
        order.remove(QLatin1Char('y'));
    // From here parts[i] belongs to order.at(i), so the counts must agree; a lone number such as
    // "315" ends here.
    if (parts.size() != order.size())
        throw invalid();
    int day = 0, month = 0, year = today.year();
    for (int i = 0; i < parts.size(); ++i) {
        const int value = parts[i].toInt();
        switch (order.at(i).toLatin1()) {
        case 'd':
            day = value;
            break;
        case 'm':
            month = value;
            break;
        default:
            year = value;
            if (parts[i].size() <= 2) {
                // The year is put in today's century, then moved by 100 if too far away. In 2026,
                // "76" stays 2076 and "80" becomes 1980; in 2060, "05" becomes 2105. The typed
                // length decides, so "0026" is not moved.
                year += today.year() - today.year() % 100;
                if (year > today.year() + 50)
                    year -= 100;
                else if (year <= today.year() - 50)
                    year += 100;
            }
        }
    }
    // Impossible days such as 31 February, and a zero day or month, are caught by QDate.
    const QDate date(year, month, day);
    if (!date.isValid())
        throw invalid();
    return date;
}

// With the default format, "2026/03/05" gives "3/5/2026". Text that is no date throws from
// parseDate; the language only affects that message.
QString GetSQLDate(const QString& text, int language) {
    const QDate d = parseDate(text, shortDateFormat(), language);
    return QStringLiteral("%1/%2/%3").arg(d.month()).arg(d.day()).arg(d.year());
}

QString GetSQLDate(const QString& text) {
    return GetSQLDate(text, ModuleLink.language);
}

// With the symbol "€", "$#,##0.00" becomes "€#,##0.00" for placement 0 and "#,##0.00€" for
// placement 1; any other placement leaves the mask alone.
void InitReportCurrencyMasks(QStringList& masks) {
    const CurrencyFormat& f = currencyFormat();
    for (QString& mask : masks) {
        if (!mask.startsWith(QLatin1Char('$')))
            continue;
        if (f.placement == 0)
            mask = f.symbol + mask.mid(1);
        else if (f.placement == 1)
            mask = mask.mid(1) + f.symbol;
    }
}

// "42" with n = 5 gives "00042"; text already long enough comes back uncut.
QString PadWithZeroes(const QString& text, int n) {
    return text.size() >= n ? text : QString(n - text.size(), QLatin1Char('0')) + text;
}

double CmToInches(double centimetres) {
    return centimetres / 2.54;
}
double InchesToCm(double inches) {
    return inches * 2.54;
}

} // namespace orvel
