#pragma once

#include "foundation/connection.h"
#include "payables/monthend.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <optional>

namespace orvel::payables {

// The explanation the month-end screen shows.
enum class Ap11Notice {
    Procedure, // what the procedure does
    DateMode,  // the same, for a company with date-sensitive periods
    YearEnd,   // the payables period is the last one: the year end is due after this run
};

// The payables month-end data module: its company connection, the explanation to show and the
// run (PayableMonthEnd, one transaction).
class Tap11_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "ap11";

    explicit Tap11_dm(const QString& companyConnection, QObject* parent = nullptr);
    ~Tap11_dm() override;

    Connection& connection() { return m_connection; }
    void open();
    void close();

    // Also keeps the period it read: the period run() closes.
    Ap11Notice notice();
    // Closes the month of the rows dated on or before `upTo`; refused when another workstation
    // closed the period notice() read meanwhile.
    PayableMonthEndResult run(const QDate& upTo, int language = 1);

private:
    Connection m_connection;
    std::optional<int> m_period;
};

} // namespace orvel::payables
