#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace orvel {

class Dataset;

enum class FieldType { Unknown, String, Integer, Float, Money, Bool, Date, DateTime, Blob };

// One column of a dataset. A field keeps its presentation and
// its hooks across Close/Open and Refresh, so a screen may set them before the first Open.
// Values are normalised by type: Money holds an orvel::Currency, Date a QDate, DateTime a
// QDateTime, Bool a bool; null is an invalid QVariant.
class Field {
public:
    const QString& name() const { return m_name; }
    FieldType type() const { return m_type; }
    // The declared maximum length of a text column, 0 where the database does not say.
    int size() const { return m_size; }
    bool required() const { return m_required; }
    bool readOnly() const { return m_readOnly; }
    bool calculated() const { return m_calculated; }
    bool isKey() const { return m_key; }
    bool autoIncrement() const { return m_autoIncrement; }
    int index() const { return m_index; }
    Dataset& dataset() const { return *m_dataset; }

    // The value of the current row (the edit buffer while editing).
    QVariant value() const;
    bool isNull() const { return !value().isValid(); }
    // The field's plain text: numbers unformatted, money without trailing zeros, dates in
    // the display format (else yyyy/mm/dd), booleans "True"/"False", null empty.
    QString asString() const;
    int asInteger() const { return static_cast<int>(asLargeInt()); }
    qint64 asLargeInt() const;
    double asFloat() const;
    Currency asCurrency() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBool() const;
    // The text a grid or an edit shows when not editing, and the text offered for editing.
    QString displayText() const;
    QString editText() const;

    // Writes need the dataset in Edit or Insert (calculated fields: inside OnCalcFields).
    // Throw orvel::Error for a read-only field or a value of the wrong kind; OnValidate
    // refuses by throwing, which leaves the old value in place.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    void setAsString(const QString& text);
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsCurrency(Currency v) { setValue(QVariant::fromValue(v)); }
    void setAsDate(const QDate& v) { setValue(v); }
    void setAsBool(bool v) { setValue(v); }

    // Presentation.
    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& label) { m_label = label; }
    // Width of a grid column, in characters (0: from the field's type and size).
    int displayWidth() const;
    void setDisplayWidth(int characters) { m_displayWidth = characters; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment a) { m_alignment = a; }
    // Date and time fields: a format in the date letters d dd m mm yy yyyy h hh n nn s ss
    // (other characters stand as they are; "/" is the date separator). Boolean fields: the
    // texts of true and false separated by ";" ("Yes;No").
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    const QString& editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& format) { m_editFormat = format; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void setRequired(bool required) { m_required = required; }

    // Text hooks: OnGetText gives the text (displayText true for display, false for edit);
    // OnSetText takes typed text and sets the value itself.
    std::function<QString(const Field&, bool displayText)> OnGetText;
    std::function<void(Field&, const QString&)> OnSetText;
    // OnValidate runs with the new value already in place; throwing refuses it.
    std::function<void(Field&)> OnValidate;
    std::function<void(Field&)> OnChange;

private:
    friend class Dataset;
    Field(Dataset* dataset, const QString& name) : m_dataset(dataset), m_name(name) {}
    QString formatted(bool display) const;

    Dataset* m_dataset;
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    bool m_typeDeclared = false;
    int m_size = 0;
    bool m_required = false;
    bool m_requiredDeclared = false;
    bool m_readOnly = false;
    bool m_calculated = false;
    bool m_key = false;
    bool m_autoIncrement = false;
    bool m_inTable = false; // a column of the update table, written by Post
    int m_index = -1;
    QString m_label;
    int m_displayWidth = 0;
    bool m_visible = true;
    Qt::Alignment m_alignment;
    QString m_displayFormat;
    QString m_editFormat;
};

enum class LocateOption {
    // Text already compares without case, as the database's collation does; CaseSensitive
    // asks for an exact comparison instead.
    CaseInsensitive = 0x1,
    CaseSensitive = 0x2,
    // A text matches when it begins with the value looked for.
    PartialKey = 0x4,
};
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

// The dataset of the screens and data modules: a table or a query read into memory.
// Table mode: a table with an optional order and an optional condition with bound values.
// Query mode: a SELECT with bound values, read-only unless an update table and key fields
// are given. Open and Refresh read the first rows at once and the others as the cursor, a
// locate, a count or a grid needs them (Connection::readRows); the rows read stay in memory.
// Post, Delete write one row by its key columns with bound values, in the connection's
// transaction when one is open.
//
// Event handlers refuse by throwing orvel::Abort or orvel::Error: the dataset keeps its
// state and nothing is written. Every event receives the dataset.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Event = std::function<void(Dataset&)>;

    explicit Dataset(Connection& connection, QObject* parent = nullptr);
    ~Dataset() override;

    Connection& connection() const { return m_connection; }

    // Table mode. The order and condition are program text, never typed text; values go in
    // whereParams ("?" placeholders).
    void setTableName(const QString& table);
    const QString& tableName() const { return m_table; }
    void setOrderBy(const QString& orderBy) { m_orderBy = orderBy; }
    void setWhere(const QString& where, const QVariantList& params = {});
    // Query mode.
    void setQuery(const QString& select, const QVariantList& params = {});
    void setParams(const QVariantList& params) { m_params = params; }
    // The table Post and Delete write (query mode; table mode writes its own table).
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    // The columns identifying a row; by default the primary key of the update table.
    void setKeyFields(const QStringList& fields) { m_keyNames = fields; }
    QStringList keyFields() const;
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool canModify() const;
    // A row's insert or update kept prepared on the connection (Connection::queryPrepared) and
    // returning the dataset's own columns: a dataset writing the same columns row after row
    // (a product file's price change) has each statement planned once, not at every row.
    void setWritesKept(bool kept) { m_writesKept = kept; }

    // Declares a field before Open: its type (for columns the database does not type, such
    // as dates on SQLite), and a calculated field filled by OnCalcFields.
    Field& declareField(const QString& name, FieldType type, int size = 0);
    Field& addCalculatedField(const QString& name, FieldType type);

    void open();
    void close();
    bool active() const { return m_state != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Reads the rows again and comes back to the current row by its key (else its number).
    void refresh();
    // Reads the current row again by its key (table mode), leaving the other rows as they
    // were read: a screen showing one record of a large table sees other users' changes to it
    // without reading the table again. False when the row is gone or has no key.
    bool refreshRecord();

    State state() const { return m_state; }
    bool modified() const { return m_modified; }

    // The cursor. RecNo counts from 1 over the rows shown; Eof/Bof mark the ends. Moving
    // past the rows read so far reads on; Last and RecordCount read every row.
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance);
    int recNo() const { return m_cur < 0 ? 0 : m_cur + 1; }
    void setRecNo(int recNo);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recordCount() const;
    bool isEmpty() const;
    // The rows read so far that are shown (a grid shows these), whether more may follow, and
    // reading the next few of them.
    int fetchedCount() const { return static_cast<int>(m_view.size()); }
    bool canFetchMore() const { return m_reader != nullptr; }
    void fetchMore();
    // A walk over every row once, forward, as a report reads them: the rows behind the current
    // one, and the rows the filter leaves out, are let go as the reading goes on, so a large
    // result keeps about one batch of rows in memory. First reads again from the start; a move
    // back to a row let go goes to the first row kept. Set before opening.
    void setUnidirectional(bool unidirectional) { m_unidirectional = unidirectional; }
    bool unidirectional() const { return m_unidirectional; }
    // The values of the current row in field order (data and calculated fields), shared, not
    // copied: a snapshot of the row costs nothing.
    QVariantList currentValues() const;

    // Fields by name, without regard to case. field() throws orvel::Error for a name the
    // dataset does not have.
    Field& field(const QString& name) const;
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const { return field(name); }
    Field& field(int index) const { return *m_fields[static_cast<size_t>(index)]; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    QVariant value(const QString& name) const { return field(name).value(); }
    void setValue(const QString& name, const QVariant& v) { field(name).setValue(v); }

    void edit();
    // Insert before the current row; append after the last.
    void insert();
    void append();
    void post();
    void cancel();
    // Deletes the current row (cancels an Insert).
    void remove();
    // Posts a modified record, cancels an unmodified one.
    void checkBrowseMode();

    // Finds the first shown row whose fields ("a;b" or a list) equal the values, and makes
    // it current. Not found: the cursor stays and the result is false.
    bool locate(const QString& fields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& fields, std::initializer_list<QVariant> values,
                LocateOptions options = {}) {
        return locate(fields, QVariantList(values), options);
    }
    bool locate(const QString& field, const QVariant& value, LocateOptions options = {}) {
        return locate(field, QVariantList{value}, options);
    }
    // The value of resultField in the first row matching, without moving the cursor.
    QVariant lookup(const QString& fields, const QVariantList& values, const QString& resultField);

    // A filter is a predicate over the row (the dataset is positioned on the row it decides
    // on); it applies while Filtered is on. Changing either goes to the first row.
    void setFilter(std::function<bool(Dataset&)> predicate);
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    // Master-detail: this dataset shows only the rows whose detail fields equal the master's
    // current fields, follows the master's scroll, and a new row takes the master's values.
    // Fields are listed "a;b" in pairs of the same position.
    void setMasterSource(Dataset* master, const QString& detailFields, const QString& masterFields);
    Dataset* masterSource() const { return m_master; }

    // While disabled, moves do not reach grids and details; EnableControls catches them up.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // The value and texts of a shown row (0-based) without moving the cursor (for grids).
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    QString editTextAt(int row, int fieldIndex) const;
    // 0-based number of the current row, -1 when there is none.
    int currentRow() const { return m_cur; }

    Event BeforeOpen, AfterOpen, AfterClose;
    Event BeforeEdit, AfterEdit, BeforeInsert, AfterInsert, OnNewRecord;
    Event BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    Event BeforeScroll, AfterScroll, OnCalcFields;

signals:
    // For the item model: bracketed changes of the rows shown.
    void resetBegun();
    void resetEnded();
    void rowInsertBegun(int row);
    void rowInsertEnded();
    // Rows read on, shown after the last row shown so far.
    void rowsFetchBegun(int first, int last);
    void rowsFetchEnded();
    void rowRemoveBegun(int row);
    void rowRemoveEnded();
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();

private:
    friend class Field;
    using Row = QVariantList;

    QVariant cell(int index) const;
    QString textAt(int row, int fieldIndex, bool display) const;
    void setCell(Field& f, const QVariant& v);
    void checkActive() const;
    void checkCanModify() const;
    void runEvent(const Event& e) {
        if (e)
            e(*this);
    }

    QString selectText(QVariantList& params) const;
    void readMetadata(const QSqlQuery& q);
    void readTableInfo(const QString& table);
    // Runs the select and reads its first rows; the rest follow on demand.
    void startReading();
    void stopReading();
    // Reads on until `shown` rows are shown or the rows are all read; announce: tell the
    // grid (not while a reset is under way). Const for the readers of the rows shown: the
    // rows are there, only not read yet.
    void ensureShown(int shown, bool announce = true) const;
    int readRows(int count, bool announce);
    void releaseBehindCurrent();
    // The first row shown that is still kept (0 unless a unidirectional walk let rows go).
    int firstKept() const;
    QVariant normalise(const Field& f, const QVariant& v) const;
    void calculate(Row& row);
    void rebuildView();
    bool passes(int allIndex);
    int findRow(const QList<Field*>& fields, const QVariantList& values, LocateOptions options,
                bool announce = true);
    QList<Field*> fieldList(const QString& names) const;
    void moveTo(int viewRow, bool forceEvents);
    void setState(State s);
    void writeRow();
    QString keyCondition(const Row& row, QVariantList& params) const;
    // Runs an insert of one row of values, or an update or delete by key (`byKey`: undone when
    // it matched more than one row); returns the rows written or matched.
    int writeOneRow(const QString& sql, const QVariantList& params, const QString& table,
                    bool returning, bool byKey);
    void reloadRows(const QVariantList& key, int fallbackRow);
    QVariantList keyValues(const Row& row) const;
    void masterScrolled();
    QVariantList masterLinkValues() const;
    void reloadForMaster();
    void notifyDetails();
    void notifyReset();
    void notifyCurrent();
    void insertRow(bool atEnd);
    void removeCurrentFromView();
    bool quiet() const { return m_disabled > 0; }

    struct ColumnInfo {
        FieldType type = FieldType::Unknown;
        int size = 0;
        bool notNull = false;
        bool hasDefault = false;
        bool autoIncrement = false;
    };

    Connection& m_connection;
    QString m_table;
    QString m_select;
    QString m_orderBy;
    QString m_where;
    QVariantList m_whereParams;
    QVariantList m_params;
    QString m_updateTable;
    bool m_writesKept = false;
    QStringList m_keyNames;
    bool m_readOnly = false;
    const SqlDialect* m_dialect = nullptr;
    // What the database says of the update table's columns (lower-cased names).
    QHash<QString, ColumnInfo> m_columns;
    QStringList m_primaryKey;

    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, Field*> m_byName; // lower-cased name
    std::vector<Row> m_all;
    std::vector<int> m_view; // indexes into m_all of the rows shown
    // The rows not read yet (null once all are read), and what stopped the reading when it
    // failed: asking for more rows then throws it again rather than show part of the rows.
    std::unique_ptr<RowReader> m_reader;
    std::exception_ptr m_readError;
    int m_cur = -1;
    bool m_eof = true;
    bool m_bof = true;
    State m_state = State::Inactive;
    Row m_buffer;
    Row m_original;
    bool m_modified = false;
    std::vector<bool> m_changed;
    // Field reads go to this row while a filter or OnCalcFields looks at it.
    Row* m_peek = nullptr;
    bool m_calculating = false;

    std::function<bool(Dataset&)> m_filter;
    bool m_filtered = false;

    QPointer<Dataset> m_master;
    QStringList m_detailLinks;
    QStringList m_masterLinks;
    QVariantList m_linkValues;
    QList<QPointer<Dataset>> m_details;

    int m_disabled = 0;
    bool m_pendingReset = false;
    bool m_unidirectional = false;
    int m_released = 0; // the rows of m_all let go, from the first (unidirectional)
};

Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// Date and time text in the date letters of display formats (see Field::setDisplayFormat).
QString formatDateLetters(const QDateTime& value, const QString& format);
// Reads a date typed in such a format; an invalid QDateTime when it does not fit.
QDateTime parseDateLetters(const QString& text, const QString& format);

} // namespace orvel
