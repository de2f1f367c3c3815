#pragma once

#include "inventory/stockrow.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace orvel::inventory {

// The movement history (`ivtrxhh` headers, `ivtrxdh` lines) and its types. Code tells the types
// by `Ivtrxh_TypeCode` (MovementType); `Ivtrxh_type` holds the text the user saw, in the
// language of whoever posted the movement.

// The text of a type in a language (1 English, 2 French, otherwise English or US English).
QString movementTypeText(MovementType type, int language);
// The eight types in the order of the adjustment screen's list.
QList<MovementType> movementTypes();
QStringList movementTypeTexts(int language);
// The type of a stored text in either language (readers that compare texts); none when the
// text names no type.
std::optional<MovementType> movementTypeOfText(const QString& text);

// The quantity a history line records: a transfer's source line is negative, every other line
// as entered (a sale positive, an adjustment signed).
double historyQuantity(MovementType type, double quantity);
// Whether a type moves the cost layers (Core and the cylinder types do not).
bool movesLayers(MovementType type);

// One line of the history as the postings write it. The balance is the layer total of the
// line's store after the movement.
struct HistoryLine {
    QString reference;
    QDate date;
    QString lineCode;
    QString itemCode;
    int store = 0;
    double qty = 0;
    Currency cost;
    Currency selling;
    double balance = 0;
    QString description;
};

struct HistoryHeader {
    QString reference;
    QDate date;
    int store = 0;
    std::optional<int> toStore; // a transfer's destination
    MovementType type = MovementType::Adjustment;
    QString typeText;
    QString comment;
    QString supplier;
    QString client;
};

// The writers of the history, in the caller's transaction.
void writeHistoryHeader(Connection& company, const HistoryHeader& header);
void writeHistoryHeader(Connection& company, const HistoryHeader& header, Writes how);
// The header, unless the history holds its reference on its date already.
void writeHistoryHeaderUnlessHeld(Connection& company, const HistoryHeader& header, Writes how);
void writeHistoryLine(Connection& company, const HistoryLine& line);
// Several lines in their order, several a statement.
void writeHistoryLines(Connection& company, const QList<HistoryLine>& lines);
void writeHistoryLines(Connection& company, const QList<HistoryLine>& lines, Writes how);

// Whether the history holds a movement with this reference on this date (the reference of an
// adjustment batch is unique per day).
bool historyHoldsReference(Connection& company, const QString& reference, const QDate& date);

} // namespace orvel::inventory
