#pragma once

#include "forms/databinding.h"
#include "forms/maskedit.h"
#include "foundation/currency.h"

#include <QIdentityProxyModel>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <array>
#include <optional>

class QToolButton;

namespace orvel {

// The money field of the datasets: every amount written through it is kept to cents (halves
// to even, on the double the value really is), a trailing minus sign is accepted, and the
// range MinValue..MaxValue (both 0: no limit) is checked before rounding.
class TVeltranaCurrencyField {
public:
    explicit TVeltranaCurrencyField(QString fieldName = QString()) : m_name(std::move(fieldName)) {}

    // The field's rounding: i = integer part (toward zero, 32-bit), f = v - i,
    // r = f * 100 formed exactly and rounded half to even, value = i + r / 100.
    static double roundToCents(double v);

    // "12.50-" is -12.50; an empty text is null; anything that is not a number is refused.
    void SetAsString(const QString& text);
    void SetAsFloat(double v);
    void SetAsCurrency(Currency c) { SetAsFloat(c.toDouble()); }
    void Clear() { m_value.reset(); }

    bool IsNull() const { return !m_value.has_value(); }
    double AsFloat() const { return m_value.value_or(0.0); }
    // The stored double as an exact amount of cents.
    Currency AsCurrency() const { return Currency::fromDouble(AsFloat()); }
    QVariant AsVariant() const { return m_value ? QVariant(*m_value) : QVariant(); }
    QString AsString() const { return m_value ? AsCurrency().toString(2) : QString(); }

    const QString& FieldName() const { return m_name; }
    double MinValue = 0;
    double MaxValue = 0;

private:
    QString m_name;
    std::optional<double> m_value;
};

// The data-aware edit: the masked edit bound to one field of a data binding. Typing puts
// the dataset into edit mode; leaving the control (or posting) validates the text through
// the mask and OnValidate and writes it into the field; Escape gives the field's value back.
class TVeltranaDBEdit : public TVeltranaCustomMaskEdit {
    Q_OBJECT
public:
    explicit TVeltranaDBEdit(QWidget* parent = nullptr);
    ~TVeltranaDBEdit() override;

    void SetDataSource(DataBinding* binding);
    DataBinding* DataSource() const { return m_binding; }
    void SetDataField(const QString& field);
    const QString& DataField() const { return m_field; }

    bool EditCanModify() override;
    void Reset() override;
    // Validates and writes a modified text into the field; throws on failure with the text
    // selected and the focus back in the control.
    void UpdateRecord();
    // The message of the last text refused as it was typed (shown beside the control).
    const QString& lastRefusal() const { return m_refusal; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool exitControl() override;
    bool acceptsInput(const QString& text) const override;
    bool selectsOnClick() const override;
    void inputRefused(const QString& text) override;

private:
    void dataChange();
    QPointer<DataBinding> m_binding;
    QString m_refusal;
    QString m_field;
    bool m_updating = false;
};

// The record navigator: ten buttons acting on the data binding.
class TDBNavigator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QStringList hints READ Hints WRITE SetHints)
public:
    enum TNavigateBtn {
        nbFirst,
        nbPrior,
        nbNext,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbRefresh
    };
    static constexpr int ButtonCount = 10;
    using ENavClick = std::function<void(TDBNavigator* sender, TNavigateBtn button)>;
    using BeforeActionEvent =
        std::function<void(TDBNavigator* sender, TNavigateBtn button, bool& allow)>;

    explicit TDBNavigator(QWidget* parent = nullptr);

    void SetDataSource(DataBinding* binding);
    DataBinding* DataSource() const { return m_binding; }

    // Runs a button's action, as a press does: BeforeAction, VeltranaBeforeAction (which may
    // stop it), the action, then OnClick. Errors of the dataset reach the caller and OnClick
    // does not fire.
    void BtnClick(TNavigateBtn button);

    void SetVisibleButtons(const QList<TNavigateBtn>& buttons);
    QStringList Hints() const { return m_hints; }
    void SetHints(const QStringList& hints);
    QToolButton* button(TNavigateBtn b) const { return m_buttons[b]; }

    bool ConfirmDelete = true;
    ENavClick BeforeAction;
    ENavClick OnClick;
    BeforeActionEvent VeltranaBeforeAction;

private:
    void updateButtons();
    std::array<QToolButton*, ButtonCount> m_buttons{};
    QPointer<DataBinding> m_binding;
    QStringList m_hints;
};

// The data grid: the binding's records, column titles of its own (so a screen or the
// translation can set them over any model), and OnMouseDown after every press.
class TVeltranaDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TVeltranaDBGrid(QWidget* parent = nullptr);
    void SetDataSource(DataBinding* binding);
    DataBinding* DataSource() const { return m_binding; }
    // The column titles: at once when the grid has as many columns, else as soon as it has
    // (a grid translated before its dataset opens).
    void SetTitles(const QStringList& titles);

    std::function<void(TVeltranaDBGrid* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                       int x, int y)>
        OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void fireMouseDown(QMouseEvent* event);
    void followRecord();
    QPointer<DataBinding> m_binding;
    // A typed cell being written: the record moves its rules make are followed only once
    // the editor is done, so the typed Tab or Enter still moves from the edited cell.
    bool m_committing = false;
    bool m_followPending = false;
    // The editor of a row the rules removed while its text was written: already gone.
    QPointer<QWidget> m_droppedEditor;
    class TitleModel* m_titles;
};

} // namespace orvel
