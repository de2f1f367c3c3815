#pragma once

// The label kit, its designer: the label area at true size with its text elements, the
// barcode picture and its move-and-resize handles.
//
// Usage (inside a label screen; TLabelScreen builds one as `grpFormat`):
//   designer->addText("Label1", "Product code", {8, 6});
//   designer->addPicture(QRect(8, 40, 113, 58));          // Image1 and StretchHandle1
//   designer->restore(format.elements);                   // after loading
//   QList<LabelElement> now = designer->elements();       // to print or save
// The user drags a text with the left button, opens its menu with the right one ("Print this
// item" / "Do not print this item", "Font", "Align labels"), and moves or resizes the picture
// by its handles.

#include "forms/screenfwd.h"
#include "layouts/labelformat.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <functional>
#include <optional>

namespace orvel::layouts {

// The sample barcode of the design: a picture stretched to its size, with its tag (1: not
// printed).
class TLabelPicture : public QWidget {
    Q_OBJECT
public:
    explicit TLabelPicture(QWidget* parent);
    int tag() const { return m_tag; }
    void setTag(int tag);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_tag = 0;
};

// Move-and-resize handles around a widget of the label area: eight grab squares resize it,
// the inside moves it; snapping grid 1 x 1 pixel; hidden and disabled while attached to
// nothing. Its own place is saved with the format.
class TStretchHandle : public QWidget {
    Q_OBJECT
public:
    explicit TStretchHandle(QWidget* parent);
    void attach(QWidget* target);
    void detach();
    QWidget* target() const { return m_target; }
    static constexpr int Grip = 5;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void follow();
    int gripAt(QPoint p) const; // -1 inside, 0..7 the squares clockwise from top-left
    QPointer<QWidget> m_target;
    int m_grip = -2; // -2 not dragging
    QPoint m_press;
    QRect m_start;
};

class TLabelDesigner : public QFrame {
    Q_OBJECT
public:
    explicit TLabelDesigner(QWidget* parent);

    // A text element at its designed place, in "MS Sans Serif" 8 points (its caption is the
    // name the user sees; translation replaces it).
    QLabel* addText(const QString& name, const QString& caption, QPoint at);
    // The barcode picture Image1 with its handles StretchHandle1.
    TLabelPicture* addPicture(QRect geometry, const QString& name = QStringLiteral("Image1"));
    TLabelPicture* picture() const { return m_picture; }
    TStretchHandle* handles() const { return m_handles; }
    // Handles are saved with the format unless the screen keeps them out of it.
    void setSaveHandles(bool save) { m_saveHandles = save; }
    QWidget* element(const QString& name) const;
    QList<QWidget*> namedElements() const;

    // The menu texts "Print this item" and "Do not print this item" (translated memo lines).
    void setItemTexts(const QString& print, const QString& doNotPrint);

    // The elements as saved and printed, in child order.
    QList<LabelElement> elements() const;
    // Every element whose name a format row names takes the row's place, size, caption, font,
    // colour and tag; rows naming nothing here are left out.
    void restore(const QList<LabelElement>& elements);

    // The area's size in pixels; a side not given stays.
    void setAreaSize(std::optional<int> width, std::optional<int> height);

    // The element the user pressed last (the target of the menus).
    QWidget* current() const { return m_current; }
    void setCurrent(QWidget* element) { m_current = element; }

    // The menu choices, on the current element.
    void Printthisitem1Click(); // red <-> white
    void Font1Click();          // the font dialog
    void Alignlabels1Click();   // every printed element to the current one's left
    void Printthisitem2Click(); // the picture's tag 0 <-> 1
    // The font and colour chosen for an element; false (nothing changes) when white.
    bool applyFont(QWidget* element, const QFont& font, const QColor& color);
    // The font dialog (a test replaces it): the chosen font and colour, none when cancelled.
    using FontChooser =
        std::function<std::optional<std::pair<QFont, QColor>>(QWidget*, QFont, QColor)>;
    static void setFontChooser(FontChooser chooser);

    bool isPrinted(QWidget* element) const;
    void setPrinted(QWidget* element, bool printed);

    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QAction *Printthisitem1, *Font1, *Alignlabels1, *Printthisitem2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textPressed(QLabel* label, QMouseEvent* e);
    void textMoved(QLabel* label, QMouseEvent* e);
    void updateMenuTexts();
    TLabelPicture* m_picture = nullptr;
    TStretchHandle* m_handles = nullptr;
    QPointer<QWidget> m_current;
    bool m_dragging = false;
    bool m_saveHandles = true;
    QPoint m_press;
    QString m_print = QStringLiteral("Print this item");
    QString m_doNotPrint = QStringLiteral("Do not print this item");
};

} // namespace orvel::layouts
