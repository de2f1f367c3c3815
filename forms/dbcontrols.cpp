/*
 * Presents and edits the records of a DataBinding through a single-field edit, a row of navigation
 * buttons and a grid, and supplies a currency field that keeps amounts rounded to cents. The
 * binding is the shared centre: the controls listen to its recordChanged signal to refresh
 * themselves and call its methods to move, edit or write. Text typed in the edit stays in the
 * control, marked as modified, until UpdateRecord writes it to the bound field. The flags
 * m_updating and m_committing stop a control from reloading or moving its current cell in the
 * middle of its own write.
 */
#include "forms/dbcontrols.h"

#include "forms/exceptionlog.h"
#include "forms/skin.h"
#include "foundation/money.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

namespace orvel {

// --- currency field -------------------------------------------------------------------------

double TVeltranaCurrencyField::roundToCents(double v) {
    // The whole part is split off and only the fraction is rounded, halves going to the even cent:
    // 0.125 gives 12.5 cents and becomes 0.12, 0.375 gives 37.5 and becomes 0.38. 2.675 is stored
    // slightly below its written value, so it becomes 2.67.
    const double whole = std::trunc(v);
    // The limit keeps the cast below within range, as converting a larger double to int32 is
    // undefined. The comparison is negated so that NaN, which compares false with everything, is
    // refused as well.
    if (!(std::fabs(whole) <= std::numeric_limits<std::int32_t>::max()))
        throw Error(msg("dbcontrols.tooLargeAmount").arg(v, 0, 'g', 15));
    const auto i = static_cast<std::int32_t>(whole);
    const double f = v - i;
    // f has 53 significant bits and 100 has 7: the extended product is exact, so the halves
    // are those of the double v really is.
    const long double scaled = static_cast<long double>(f) * 100.0L;
    // nearbyintl follows the thread's current rounding mode, so the mode is set for this one call
    // and the caller's mode is put back afterwards.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double r = std::nearbyintl(scaled);
    std::fesetround(mode);
    // A fraction that rounds up to 100 cents carries into the whole part: 1.999 gives 1 + 100 /
    // 100 = 2.
    return i + static_cast<double>(r) / 100.0;
}

// Empty text makes the field null. Any other text must read as a finite number, which then passes
// the range check and rounding of SetAsFloat. The stored value is replaced only after those
// checks, so refused text leaves the old one.
void TVeltranaCurrencyField::SetAsString(const QString& text) {
    QString t = text.trimmed();
    // A trailing minus is moved to the front, so "12.50-" reads as -12.50. A lone "-" stays as it
    // is and is refused as not a number.
    if (t.endsWith(QLatin1Char('-'))) {
        t.chop(1);
        t.prepend(QLatin1Char('-'));
    }
    // A decimal comma reads as the point: "12,50" is twelve fifty, never 1250.
    t = withDecimalPoint(t);
    if (t.isEmpty()) {
        m_value.reset();
        return;
    }
    bool ok = false;
    // The C locale makes the result independent of the user's regional settings; the decimal sign
    // has already been turned into a point.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        throw Error(msg("dbcontrols.notValidFloatingPointValue").arg(text, m_name));
    SetAsFloat(v);
}

// Limits of zero on both sides mean no limits; as soon as one is set, both apply. With MinValue 0
// and MaxValue 100, -1 is refused. The value is compared as given, before it is rounded.
void TVeltranaCurrencyField::SetAsFloat(double v) {
    if ((MinValue != 0 || MaxValue != 0) && (v < MinValue || v > MaxValue))
        throw Error(msg("dbcontrols.notValidValueFieldAllowed")
                        .arg(QString::number(v, 'g', 15), m_name, QString::number(MinValue, 'g'),
                             QString::number(MaxValue, 'g')));
    m_value = roundToCents(v);
}

// --- data-aware edit ------------------------------------------------------------------------

TVeltranaDBEdit::TVeltranaDBEdit(QWidget* parent) : TVeltranaCustomMaskEdit(parent) {}

// The binding holds a callback that captures this control, so it has to be withdrawn before the
// control is gone.
TVeltranaDBEdit::~TVeltranaDBEdit() {
    if (m_binding)
        m_binding->removeEditor(this);
}

// The old binding loses both the signal connection and the flush callback before the new one is
// hooked up. The closing dataChange shows the new record at once, or empties the box when there is
// no binding.
void TVeltranaDBEdit::SetDataSource(DataBinding* binding) {
    if (m_binding) {
        m_binding->removeEditor(this);
        disconnect(m_binding, nullptr, this, nullptr);
    }
    m_binding = binding;
    if (m_binding) {
        connect(m_binding, &DataBinding::recordChanged, this, &TVeltranaDBEdit::dataChange);
        m_binding->addEditor(this, [this] { UpdateRecord(); });
    }
    dataChange();
}

void TVeltranaDBEdit::SetDataField(const QString& field) {
    m_field = field;
    dataChange();
}

// Reloads the box from the bound field, replacing whatever text it holds. It does nothing while
// m_updating is set, because the change then comes from this control and a reload would overwrite
// the text being typed.
void TVeltranaDBEdit::dataChange() {
    if (m_updating)
        return;
    // Without an active binding or a field name the mask goes too, so that an old mask does not
    // shape the empty box.
    if (!m_binding || !m_binding->isActive() || m_field.isEmpty()) {
        SetEditMask(QString());
        SetText(QString());
        SetModified(false);
        return;
    }
    const QString mask = m_binding->editMask(m_field);
    // The mask is changed before the text is set, so that the new text is laid out by the mask of
    // its own field.
    if (mask != EditMaskText())
        SetEditMask(mask);

    setAlignment(m_binding->alignment(m_field) | Qt::AlignVCenter);
    // The raw edit text is shown only to a user who can type in it; a focused box on a record that
    // cannot be modified keeps the formatted display text.
    const bool editing = hasFocus() && m_binding->canModify();
    SetText(editing ? m_binding->editText(m_field) : m_binding->displayText(m_field));
    SetModified(false);
    if (hasFocus())
        selectAll(); // a new record typed over from its first position
}

// Puts the record into edit mode on demand. A failure is reported here and answered with false, so
// the exception does not reach the caller.
bool TVeltranaDBEdit::EditCanModify() {
    if (!m_binding || !m_binding->isActive() || !m_binding->canModify())
        return false;
    if (!m_binding->isEditing()) {
        // The record being put into edit mode has the values shown: what is being typed
        // stays as it is.
        m_updating = true;
        try {
            m_binding->edit();
        } catch (...) {
            m_updating = false;
            handleException(std::current_exception());
            return false;
        }
        m_updating = false;
    }
    // The binding is asked again, since a call to edit() that returns without an exception is not
    // taken as proof that the record is being edited.
    return m_binding->isEditing();
}

// Drops the typed text and shows the field's value again; the record itself is not touched and
// keeps its state.
void TVeltranaDBEdit::Reset() {
    if (!m_binding || !m_binding->isActive())
        return;
    SetText(m_binding->editText(m_field));
    SetModified(false);
    selectAll();
}

// Writes the typed text to the field, once per change: an unmodified box returns at once. This is
// also the callback the binding received in SetDataSource, so the write can be started from the
// binding as well as by leaving the control.
void TVeltranaDBEdit::UpdateRecord() {
    if (!Modified() || !m_binding || !m_binding->isActive())
        return;
    try {
        // The check comes before the write, so text that fails it never reaches the field.
        // m_updating covers only setText, whose change notice would otherwise reload the box.
        ValidateEdit();
        m_updating = true;
        m_binding->setText(m_field, Text());
        m_updating = false;
        SetModified(false);
    } catch (...) {
        // After a failure the box stays marked as modified, so the next attempt writes again
        // instead of passing over the refused text. The exception goes on to the caller, which
        // decides how to report it.
        m_updating = false;
        keepFocus();
        selectAll();
        throw;
    }
}

bool TVeltranaDBEdit::acceptsInput(const QString& text) const {
    // An unmasked amount or number refuses, as it is typed, what no number holds.
    if (isMasked() || !m_binding || !m_binding->isActive() || m_field.isEmpty())
        return true;
    const QString characters = m_binding->inputCharacters(m_field);
    if (characters.isEmpty())
        return true;
    // The field supplies one regular expression element, because the added star repeats only the
    // last element. With [0-9] the pattern becomes ^[0-9]*$: "12" and an empty box pass, "1a" does
    // not.
    const QRegularExpression allowed(QStringLiteral("^") + characters + QStringLiteral("*$"));
    return allowed.match(text).hasMatch();
}

bool TVeltranaDBEdit::selectsOnClick() const {
    // A field that takes only the characters of a number is a number box.
    return TVeltranaCustomMaskEdit::selectsOnClick() ||
           (m_binding && m_binding->isActive() && !m_field.isEmpty() &&
            !m_binding->inputCharacters(m_field).isEmpty());
}

// Without a binding there is no caption to ask for, so the message names the field by its plain
// name. The text is also kept in m_refusal.
void TVeltranaDBEdit::inputRefused(const QString& text) {
    const QString field = m_binding ? m_binding->fieldCaption(m_field) : m_field;
    m_refusal = msg("dbcontrols.amountRefused").arg(text, field);
    QApplication::beep();
    // Beside the control, without a dialog: the user goes on typing.
    QToolTip::showText(mapToGlobal(QPoint(0, height())), m_refusal, this);
}

// Turns a failed write into false, so that the caller can keep the user in the box, and hands the
// error to reportLater instead of letting it escape.
bool TVeltranaDBEdit::exitControl() {
    try {
        UpdateRecord();
        return true;
    } catch (...) {
        reportLater(std::current_exception());
        return false;
    }
}

void TVeltranaDBEdit::focusInEvent(QFocusEvent* event) {
    // The edit text of the field while it has the focus (formatting is for display only).
    if (m_binding && m_binding->isActive() && !Modified() && m_binding->canModify())
        SetText(m_binding->editText(m_field));
    // The base class runs after the swap to the edit text, so its focus handling works on the text
    // the user will type over. Modified text was not swapped and is kept.
    TVeltranaCustomMaskEdit::focusInEvent(event);
}

// The base class goes first, and the state is read afterwards: if the focus is still here or the
// text is still modified, the display text must not replace what the user typed.
void TVeltranaDBEdit::focusOutEvent(QFocusEvent* event) {
    TVeltranaCustomMaskEdit::focusOutEvent(event);
    if (!hasFocus() && !Modified() && m_binding && m_binding->isActive())
        SetText(m_binding->displayText(m_field));
}

// --- navigator ------------------------------------------------------------------------------

namespace {
// Draws each button's picture on a transparent 16 by 16 pixmap, so no image files are needed. Most
// shapes are filled without an outline; a case that needs lines sets its own pen.
QIcon glyph(TDBNavigator::TNavigateBtn b) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    // Both directions span x to x + 5, and the tip is at the left or right edge. With left set and
    // x = 6 the tip is at 6 and the base at 11, which leaves room for the bar of nbFirst at 3 to
    // 5.
    auto triangle = [&](bool left, qreal x) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 5, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 5, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + 5, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (b) {
    case TDBNavigator::nbFirst:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(true, 6);
        break;
    case TDBNavigator::nbPrior:
        triangle(true, 5);
        break;
    case TDBNavigator::nbNext:
        triangle(false, 6);
        break;
    case TDBNavigator::nbLast:
        triangle(false, 5);
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case TDBNavigator::nbInsert:
        p.drawRect(QRectF(3, 7, 10, 2));
        p.drawRect(QRectF(7, 3, 2, 10));
        break;
    case TDBNavigator::nbDelete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TDBNavigator::nbEdit: {
        QPainterPath path;
        path.moveTo(3, 12);
        path.lineTo(8, 4);
        path.lineTo(13, 12);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case TDBNavigator::nbPost:
        p.setPen(QPen(QColor(20, 110, 20), 2.2));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    case TDBNavigator::nbCancel:
        p.setPen(QPen(QColor(150, 20, 20), 2.2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case TDBNavigator::nbRefresh:
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The
        // arc starts at 60 and covers 280 degrees, leaving a gap of 80 on the right, near the
        // arrowhead drawn next.
        p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 40));
        p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(14, 4), QPointF(10, 6)}));
        break;
    }
    return QIcon(pm);
}

// SetHints hands these out by position, so their order must be that of the TNavigateBtn values.
QStringList defaultHints() {
    return {msg("dbcontrols.firstRecord"),  msg("dbcontrols.priorRecord"),
            msg("dbcontrols.nextRecord"),   msg("dbcontrols.lastRecord"),
            msg("dbcontrols.insertRecord"), msg("dbcontrols.deleteRecord"),
            msg("dbcontrols.editRecord"),   msg("dbcontrols.postEdit"),
            msg("dbcontrols.cancelEdit"),   msg("dbcontrols.refreshData")};
}
} // namespace

// Creates one button for each TNavigateBtn value and stores it under that value, which is what
// lets the other methods index m_buttons by name. The buttons must all exist before the hints and
// the enabled states are set.
TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        const auto kind = static_cast<TNavigateBtn>(i);
        b->setIcon(glyph(kind));
        b->setAutoRaise(false);
        // A click leaves the keyboard focus where it is, so pressing a button does not by itself
        // make the user leave the edit being typed in.
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumSize(24, 22);
        layout->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, kind] { runGuarded([&] { BtnClick(kind); }); });
        m_buttons[i] = b;
    }
    SetHints(defaultHints());
    updateButtons();
}

void TDBNavigator::SetDataSource(DataBinding* binding) {
    if (m_binding)
        disconnect(m_binding, nullptr, this, nullptr);
    m_binding = binding;
    if (m_binding)
        connect(m_binding, &DataBinding::recordChanged, this, &TDBNavigator::updateButtons);
    updateButtons();
}

// The list is complete, not an addition: a button missing from it is hidden, and an empty list
// hides the whole row.
void TDBNavigator::SetVisibleButtons(const QList<TNavigateBtn>& buttons) {
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setVisible(buttons.contains(static_cast<TNavigateBtn>(i)));
}

void TDBNavigator::SetHints(const QStringList& hints) {
    // Buttons without a line keep their hint.
    for (int i = 0; i < ButtonCount && i < hints.size(); ++i) {
        // The list grows with the loop index, so the entry assigned below exists. Hints beyond the
        // number of buttons are ignored.
        if (m_hints.size() <= i)
            m_hints.append(QString());
        m_hints[i] = hints[i];
        m_buttons[i]->setToolTip(hints[i]);
    }
}

// Without an active binding all the buttons are disabled. The tests on active come first in each
// expression, so a null binding is not dereferenced.
void TDBNavigator::updateButtons() {
    const bool active = m_binding && m_binding->isActive();
    const bool editing = active && m_binding->isEditing();
    const bool modify = active && m_binding->canModify();
    const bool bof = !active || m_binding->bof();
    const bool eof = !active || m_binding->eof();
    m_buttons[nbFirst]->setEnabled(active && !bof);
    m_buttons[nbPrior]->setEnabled(active && !bof);
    m_buttons[nbNext]->setEnabled(active && !eof);
    m_buttons[nbLast]->setEnabled(active && !eof);
    m_buttons[nbInsert]->setEnabled(modify);
    // Being at the first and the last position at once is taken to mean that there is no record to
    // delete.
    m_buttons[nbDelete]->setEnabled(modify && !(bof && eof));
    m_buttons[nbEdit]->setEnabled(modify && !editing);
    m_buttons[nbPost]->setEnabled(modify && editing);
    m_buttons[nbCancel]->setEnabled(modify && editing);
    m_buttons[nbRefresh]->setEnabled(active && !editing);
}

// Runs BeforeAction, then VeltranaBeforeAction, then the action and last OnClick. A veto through
// allow skips both the action and OnClick; without an active binding OnClick is the only one
// called. An exception from the action also skips OnClick and is left to the runGuarded call
// around the click.
void TDBNavigator::BtnClick(TNavigateBtn button) {
    if (m_binding && m_binding->isActive()) {
        if (BeforeAction)
            BeforeAction(this, button);
        bool allow = true;
        if (VeltranaBeforeAction)
            VeltranaBeforeAction(this, button, allow);
        if (!allow)
            return;
        DataBinding& d = *m_binding;
        switch (button) {
        case nbFirst:
            d.first();
            break;
        case nbPrior:
            d.prior();
            break;
        case nbNext:
            d.next();
            break;
        case nbLast:
            d.last();
            break;
        case nbInsert:
            d.insert();
            break;
        case nbDelete:
            // With ConfirmDelete off the record is removed without a question. Cancel is the
            // default answer, and declining skips only the removal: OnClick still follows.
            if (!ConfirmDelete || MessageService::instance().show(
                                      MessageKind::Question, QString(), msg("common.deleteRecord"),
                                      QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
                                      this) == QMessageBox::Ok)
                d.remove();
            break;
        case nbEdit:
            d.edit();
            break;
        case nbPost:
            d.post();
            break;
        case nbCancel:
            d.cancel();
            break;
        case nbRefresh:
            d.refresh();
            break;
        }
    }
    if (OnClick)
        OnClick(this, button);
}

// --- grid -----------------------------------------------------------------------------------

class TitleModel : public QIdentityProxyModel {
public:
    // Both signals can change the number of columns, so each is a new chance for waiting titles to
    // fit.
    explicit TitleModel(QObject* parent) : QIdentityProxyModel(parent) {
        connect(this, &QAbstractItemModel::modelReset, this, [this] { applyPending(); });
        connect(this, &QAbstractItemModel::columnsInserted, this, [this] { applyPending(); });
    }
    // Titles given before the grid has its columns: they apply once it has as many columns.
    void setTitles(const QStringList& titles) {
        m_pending = titles;
        applyPending();
    }
    // A title stored here wins over the source model's for the display and edit roles; other roles
    // and untitled columns are answered by the source.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            auto it = m_titles.find(section);
            if (it != m_titles.end())
                return *it;
        }
        return QIdentityProxyModel::headerData(section, o, role);
    }
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override {
        if (o != Qt::Horizontal || section < 0 || section >= columnCount() ||
            (role != Qt::DisplayRole && role != Qt::EditRole))
            return QIdentityProxyModel::setHeaderData(section, o, value, role);
        m_titles[section] = value.toString();
        // The data model learns the title too, so that its messages name the column as the
        // grid shows it.
        if (sourceModel())
            sourceModel()->setHeaderData(section, o, value, Qt::DisplayRole);
        emit headerDataChanged(o, section, section);
        return true;
    }
    void setSource(QAbstractItemModel* model) {
        // The stored titles belong to the old model's columns. They are cleared before the switch
        // because setSourceModel resets this proxy, which applies any waiting titles; clearing
        // afterwards would wipe those out.
        m_titles.clear();
        setSourceModel(model);
    }

private:
    void applyPending() {
        // The titles wait until the counts agree: three titles given to a grid without columns
        // stay pending until a model with exactly three arrives.
        if (m_pending.isEmpty() || columnCount() != m_pending.size())
            return;
        // The list is emptied before the loop, so a signal raised by setHeaderData that leads back
        // here finds nothing to apply.
        const QStringList titles = std::exchange(m_pending, {});
        for (int i = 0; i < titles.size(); ++i)
            setHeaderData(i, Qt::Horizontal, titles[i], Qt::DisplayRole);
    }
    QHash<int, QString> m_titles;
    QStringList m_pending;
};

// A cell editor left without a change writes nothing: tabbing over a cell does not run its
// field's rules again (which could, say, price a line again over a price typed beside it).
class UnchangedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The user property is the one Qt's item delegates use to carry an editor's value. An
        // editor without one cannot be compared and is written as usual.
        const QByteArray property = editor->metaObject()->userProperty().name();
        if (!property.isEmpty() && editor->property(property) == index.data(Qt::EditRole))
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// The title proxy stays the grid's model for every binding; SetDataSource only exchanges the
// source beneath it, so titles can be given before there is any data.
TVeltranaDBGrid::TVeltranaDBGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new UnchangedCellDelegate(this));
    m_titles = new TitleModel(this);
    setModel(m_titles);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Titles for the proxy may come early and wait there. A model set by the screen gets them only if
// its column count matches now; otherwise they are dropped.
void TVeltranaDBGrid::SetTitles(const QStringList& titles) {
    if (model() == m_titles) {
        m_titles->setTitles(titles);
        return;
    }
    // A screen that gave the grid a model of its own: the titles go to that model now.
    if (QAbstractItemModel* own = model(); own && own->columnCount() == titles.size())
        for (int i = 0; i < titles.size(); ++i)
            own->setHeaderData(i, Qt::Horizontal, titles[i]);
}

void TVeltranaDBGrid::SetDataSource(DataBinding* binding) {
    if (m_binding)
        disconnect(m_binding, nullptr, this, nullptr);
    m_binding = binding;
    // A null source leaves the proxy without rows and columns, which empties the grid.
    m_titles->setSource(binding ? binding->model() : nullptr);
    if (!binding)
        return;
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A row the binding is already on is not sent back, so when followRecord moves the
                // grid to the binding's row the two do not keep answering each other.
                if (m_binding && current.isValid() && current.row() != m_binding->currentRow())
                    runGuarded([&] { m_binding->setCurrentRow(current.row()); });
            });
    connect(binding, &DataBinding::recordChanged, this, [this] {
        // During a commit the editor is still in use, so the move is only noted and commitData
        // schedules it.
        if (m_committing)
            m_followPending = true;
        else
            followRecord();
    });
}

// Moves the grid's current cell to the binding's row, keeping the column. A negative row, the row
// already current, or one the model does not have yet leaves the grid as it is.
void TVeltranaDBGrid::followRecord() {
    if (!m_binding)
        return;
    const int row = m_binding->currentRow();
    if (row < 0 || row == currentIndex().row() || row >= model()->rowCount())
        return;
    // With no current cell the column is -1, which becomes 0.
    int column = std::max(0, currentIndex().column());
    // A new record starts in its first column the user can type in.
    if (m_binding->state() == DataBinding::State::Insert)
        for (int c = 0; c < model()->columnCount(); ++c)
            if (!isColumnHidden(c) &&
                (model()->flags(model()->index(row, c)) & Qt::ItemIsEditable)) {
                // If column 0 is hidden and column 1 is read-only, a new record starts in column
                // 2, provided that one is editable. If none qualifies, the previous column stays.
                column = c;
                break;
            }
    setCurrentIndex(model()->index(row, column));
}

// Writing a cell can run rules that lead back into this method, so only the outermost call clears
// the flag and carries out what was put off.
void TVeltranaDBGrid::commitData(QWidget* editor) {
    const bool outer = !m_committing;
    m_committing = true;
    QTableView::commitData(editor);
    if (!outer)
        return;
    // The view hides an editor it lets go of (its row removed by the rules).
    if (editor && editor->isHidden())
        m_droppedEditor = editor;
    // The flag is lowered before the move is queued, and queuing lets the view finish with the
    // editor before the current cell changes.
    m_committing = false;
    if (std::exchange(m_followPending, false))
        QMetaObject::invokeMethod(
            this, [this] { followRecord(); }, Qt::QueuedConnection);
}

// For an editor the view already let go during the commit, the base class is not called, so its
// hint, such as opening the next cell, is not followed. The focus goes back to the grid instead.
void TVeltranaDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor && editor == m_droppedEditor) {
        m_droppedEditor = nullptr;
        setFocus();
        return;
    }
    QTableView::closeEditor(editor, hint);
}

// The coordinates passed on are relative to the grid's viewport, not to the whole widget with its
// headers.
void TVeltranaDBGrid::fireMouseDown(QMouseEvent* event) {
    if (OnMouseDown)
        runGuarded([&] {
            const QPoint pos = event->position().toPoint();
            OnMouseDown(this, event->button(), event->modifiers(), pos.x(), pos.y());
        });
}

void TVeltranaDBGrid::mousePressEvent(QMouseEvent* event) {
    // The base class handles the press first, so the handler already finds the clicked cell
    // current.
    QTableView::mousePressEvent(event);
    fireMouseDown(event);
}

// Qt delivers the second press of a double click as this event instead of a press, so it is
// reported here to give the handler one call for each press.
void TVeltranaDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    fireMouseDown(event);
}

} // namespace orvel
