/*
 * Lets the user lay out a label with the mouse: texts are dragged, a barcode picture is moved and
 * stretched by handles, and popup menus switch elements off or change their letters. The designer
 * filters the events of its child widgets, so one eventFilter routes presses, moves and menus, and
 * m_current holds the element the menu actions work on. Whether an element prints is stored in its
 * look: a red background for a text, tag 1 for the picture. The elements and restore methods turn
 * this state into a list and back, matching by object name.
 */
#include "layouts/labeldesigner.h"

#include "layouts/barcode.h"
#include "platform/texts.h"
#include "report/engine.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace orvel::layouts {

namespace {

// Red is more than decoration: isPrinted compares a text's background with it, so this exact
// colour means "not printed".
const QColor Red(Qt::red);
const QColor White(Qt::white);

QColor backgroundOf(const QWidget* w) {
    return w->palette().color(QPalette::Window);
}

void setBackground(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    w->setPalette(p);
    // Without auto-fill a child widget does not paint its own background, and the red mark would
    // not show.
    w->setAutoFillBackground(true);
}

void setTextColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    w->setPalette(p);
}

// The font dialog with the colours of a font dialog's colour list.
std::optional<std::pair<QFont, QColor>> chooseFont(QWidget* owner, QFont font, QColor color) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("FontDialog1"));
    dialog.setWindowTitle(msg("layouts.labelFont"));
    auto* page = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(font, &dialog);
    fonts->setObjectName(QStringLiteral("Fonts"));
    // The font dialog is embedded as a plain widget, which a native dialog does not allow. Its own
    // buttons are off because the outer dialog has OK and Cancel, and Qt::Widget stops it from
    // opening as a separate window.
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    page->addWidget(fonts);
    auto* colours = new QComboBox(&dialog);
    colours->setObjectName(QStringLiteral("Colour"));
    static const Qt::GlobalColor list[] = {
        Qt::black,    Qt::darkRed, Qt::darkGreen, Qt::darkYellow, Qt::darkBlue, Qt::darkMagenta,
        Qt::darkCyan, Qt::gray,    Qt::darkGray,  Qt::red,        Qt::green,    Qt::yellow,
        Qt::blue,     Qt::magenta, Qt::cyan,      Qt::white};
    for (Qt::GlobalColor g : list) {
        QPixmap swatch(28, 14);
        swatch.fill(g);
        colours->addItem(QIcon(swatch), QString(), QColor(g));
    }
    // A colour outside the sixteen listed falls back to the first, black, and accepting the dialog
    // then returns black.
    const int at = colours->findData(color);
    colours->setCurrentIndex(at >= 0 ? at : 0);
    auto* form = new QFormLayout;
    form->addRow(msg("layouts.labelFontColour"), colours);
    page->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    page->addWidget(buttons);
    if (report::runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return std::pair{fonts->currentFont(), colours->currentData().value<QColor>()};
}

// One chooser is shared by all designers. While it is empty, Font1Click opens the built-in dialog.
TLabelDesigner::FontChooser& fontChooser() {
    static TLabelDesigner::FontChooser chooser;
    return chooser;
}

} // namespace

// ----- The picture

TLabelPicture::TLabelPicture(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

// Tag 1 means the picture is not printed. The repaint is needed because paintEvent picks the
// background by the tag.
void TLabelPicture::setTag(int tag) {
    m_tag = tag;
    update();
}

void TLabelPicture::paintEvent(QPaintEvent*) {
    // The sample barcode is made once and shared by all pictures; it only shows the size and
    // place. If it could not be made, just the background is painted.
    static const auto sample = ean13Drawing(QStringLiteral("400638133393"));
    QPainter p(this);
    p.fillRect(rect(), m_tag == 1 ? Red : White);
    if (sample)
        sample->paint(p, QRectF(rect()));
}

// ----- The handles

TStretchHandle::TStretchHandle(QWidget* parent) : QWidget(parent) {
    // No background is painted, so the picture stays visible between the grips. Mouse tracking
    // brings move events without a pressed button, which the cursor change needs.
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    detach();
}

void TStretchHandle::attach(QWidget* target) {
    m_target = target;
    setEnabled(true);
    // The handles take their place before they are shown, then rise above the picture so that they
    // get the mouse first.
    follow();
    show();
    raise();
}

void TStretchHandle::detach() {
    m_target = nullptr;
    // The grip value has three meanings: -2 no drag, -1 moving the whole picture, 0 to 7
    // stretching by that square.
    m_grip = -2;
    hide();
    setEnabled(false);
}

void TStretchHandle::follow() {
    // The handles are larger than the picture by one grip on each side, so the squares lie around
    // it and do not cover it.
    if (m_target)
        setGeometry(m_target->geometry().adjusted(-Grip, -Grip, Grip, Grip));
}

// Gives the number of the square under the point: even numbers are corners (0 top left, 4 bottom
// right), odd ones the middles of the sides (1 top, 3 right). Inside the frame but on no square it
// gives -1, which a press takes as a move.
int TStretchHandle::gripAt(QPoint p) const {
    const QRect r = rect();
    const int xs[] = {0, r.width() / 2 - Grip / 2, r.width() - Grip};
    const int ys[] = {0, r.height() / 2 - Grip / 2, r.height() - Grip};
    // Clockwise from the top-left corner.
    const QPoint squares[] = {{xs[0], ys[0]}, {xs[1], ys[0]}, {xs[2], ys[0]}, {xs[2], ys[1]},
                              {xs[2], ys[2]}, {xs[1], ys[2]}, {xs[0], ys[2]}, {xs[0], ys[1]}};
    for (int i = 0; i < 8; ++i)
        if (QRect(squares[i], QSize(Grip, Grip)).contains(p))
            return i;
    return -1;
}

void TStretchHandle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(rect().adjusted(Grip / 2, Grip / 2, -Grip / 2 - 1, -Grip / 2 - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    const QRect r = rect();
    for (int x : {0, r.width() / 2 - Grip / 2, r.width() - Grip})
        for (int y : {0, r.height() / 2 - Grip / 2, r.height() - Grip})
            if (!(x == r.width() / 2 - Grip / 2 && y == r.height() / 2 - Grip / 2))
                p.drawRect(x, y, Grip, Grip);
}

void TStretchHandle::mousePressEvent(QMouseEvent* e) {
    if (!m_target || e->button() != Qt::LeftButton) {
        // Another button hands the press to the picture (its menu).
        if (m_target)
            QWidget::mousePressEvent(e);
        return;
    }
    m_grip = gripAt(e->position().toPoint());
    // Screen coordinates are used because the handles move during the drag, which would shift
    // positions measured inside them.
    m_press = e->globalPosition().toPoint();
    // Each move is worked out from this starting rectangle, not from the last one, so a drag that
    // hits the minimum size and comes back follows the pointer again.
    m_start = m_target->geometry();
}

void TStretchHandle::mouseMoveEvent(QMouseEvent* e) {
    if (!m_target || m_grip == -2) {
        const int g = gripAt(e->position().toPoint());
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        // Opposite grips share a shape: 0 and 4 give index 0, 2 and 6 give index 2, 3 and 7 give
        // index 3.
        setCursor(g < 0 ? Qt::SizeAllCursor : shapes[g % 4]);
        return;
    }
    const QPoint d = e->globalPosition().toPoint() - m_press;
    QRect r = m_start;
    if (m_grip == -1) {
        r.moveTopLeft(m_start.topLeft() + d);
    } else {
        // A corner changes two sides: grip 6, bottom left, passes this test and the one for the
        // bottom. The limit keeps 5 pixels: QRect's right edge is left + width - 1, so a picture
        // at 150 with width 113 ends at 262, its left stops at 258, and 258 to 262 is 5 wide.
        if (m_grip == 0 || m_grip == 6 || m_grip == 7)
            r.setLeft(std::min(m_start.left() + d.x(), m_start.right() - 4));
        if (m_grip == 2 || m_grip == 3 || m_grip == 4)
            r.setRight(std::max(m_start.right() + d.x(), m_start.left() + 4));
        if (m_grip == 0 || m_grip == 1 || m_grip == 2)
            r.setTop(std::min(m_start.top() + d.y(), m_start.bottom() - 4));
        if (m_grip == 4 || m_grip == 5 || m_grip == 6)
            r.setBottom(std::max(m_start.bottom() + d.y(), m_start.top() + 4));
    }
    // The picture is placed first, since follow() reads its geometry.
    m_target->setGeometry(r);
    follow();
}

void TStretchHandle::mouseReleaseEvent(QMouseEvent*) {
    m_grip = -2;
}

// ----- The label area

TLabelDesigner::TLabelDesigner(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("grpFormat"));
    setFrameShape(QFrame::NoFrame);
    // The elements inherit these roles: white paper, black letters, whatever the area around.
    setBackgroundRole(QPalette::Window);
    setForegroundRole(QPalette::WindowText);
    setBackground(this, White);
    resize(384, 96);
    // A fixed size keeps a surrounding layout from stretching the label; setAreaSize replaces it.
    setFixedSize(384, 96);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Printthisitem1 = PopupMenu1->addAction(m_doNotPrint);
    Printthisitem1->setObjectName(QStringLiteral("Printthisitem1"));
    Font1 = PopupMenu1->addAction(QStringLiteral("Font"));
    Font1->setObjectName(QStringLiteral("Font1"));
    Alignlabels1 = PopupMenu1->addAction(QStringLiteral("Align labels"));
    Alignlabels1->setObjectName(QStringLiteral("Alignlabels1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Printthisitem2 = PopupMenu2->addAction(m_doNotPrint);
    Printthisitem2->setObjectName(QStringLiteral("Printthisitem2"));
    // The actions carry no element of their own; each handler works on m_current, which the event
    // filter sets before a menu opens.
    connect(Printthisitem1, &QAction::triggered, this, [this] { Printthisitem1Click(); });
    connect(Font1, &QAction::triggered, this, [this] { Font1Click(); });
    connect(Alignlabels1, &QAction::triggered, this, [this] { Alignlabels1Click(); });
    connect(Printthisitem2, &QAction::triggered, this, [this] { Printthisitem2Click(); });
}

// Adds a text that can be dragged. The event filter is what connects it to the designer's mouse
// handling, and show() is needed because a child added to a visible parent stays hidden. The name
// is the key for element() and restore().
QLabel* TLabelDesigner::addText(const QString& name, const QString& caption, QPoint at) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    label->setFont(font);
    setBackground(label, White);
    setTextColor(label, Qt::black);
    label->adjustSize();
    label->move(at);
    label->setCursor(Qt::SizeAllCursor);
    label->installEventFilter(this);
    label->show();
    return label;
}

TLabelPicture* TLabelDesigner::addPicture(QRect geometry, const QString& name) {
    m_picture = new TLabelPicture(this);
    m_picture->setObjectName(name);
    m_picture->setGeometry(geometry);
    m_picture->installEventFilter(this);
    m_handles = new TStretchHandle(this);
    m_handles->setObjectName(QStringLiteral("StretchHandle1"));
    // The handles are filtered too, so a menu request on them opens the picture's menu.
    m_handles->installEventFilter(this);
    return m_picture;
}

// Case is ignored and the first match wins, so names must differ by more than case.
QWidget* TLabelDesigner::element(const QString& name) const {
    for (QWidget* w : namedElements())
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QList<QWidget*> TLabelDesigner::namedElements() const {
    QList<QWidget*> list;
    for (QObject* o : children())
        if (auto* w = qobject_cast<QWidget*>(o);
            w && !w->objectName().isEmpty() && !qobject_cast<QMenu*>(w))
            list << w;
    return list;
}

void TLabelDesigner::setItemTexts(const QString& print, const QString& doNotPrint) {
    // An empty text keeps the one in use, so one of the two can be changed alone.
    if (!print.isEmpty())
        m_print = print;
    if (!doNotPrint.isEmpty())
        m_doNotPrint = doNotPrint;
    updateMenuTexts();
}

QList<LabelElement> TLabelDesigner::elements() const {
    QList<LabelElement> list;
    for (QWidget* w : namedElements()) {
        LabelElement e;
        e.name = w->objectName();
        e.geometry = w->geometry();
        if (w == m_picture) {
            e.kind = LabelElement::Kind::Picture;
            e.tag = m_picture->tag();
        } else if (w == m_handles) {
            // The handles enter the list only when m_saveHandles is set.
            if (!m_saveHandles)
                continue;
            e.kind = LabelElement::Kind::Handles;
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            e.caption = label->text();
            e.font = label->font();
            e.color = label->palette().color(QPalette::WindowText);
            e.background = backgroundOf(label);
        } else {
            continue;
        }
        list << e;
    }
    return list;
}

// Applies a saved layout by name. Entries with an unknown name are skipped, and elements without
// an entry stay as they are.
void TLabelDesigner::restore(const QList<LabelElement>& elements) {
    for (const LabelElement& e : elements) {
        QWidget* w = element(e.name);
        if (!w)
            continue;
        if (w == m_handles) {
            // The handles stay detached: their place follows the picture once attached.
            continue;
        }
        if (w == m_picture) {
            m_picture->setGeometry(e.geometry);
            m_picture->setTag(e.tag);
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            label->setText(e.caption);
            label->setFont(e.font);
            setTextColor(label, e.color);
            // The background also brings back whether the text prints.
            setBackground(label, e.background);
            label->setGeometry(e.geometry);
        }
    }
}

void TLabelDesigner::setAreaSize(std::optional<int> width, std::optional<int> height) {
    setFixedSize(width.value_or(this->width()), height.value_or(this->height()));
}

// For a text, any background other than the exact red counts as printed.
bool TLabelDesigner::isPrinted(QWidget* element) const {
    if (element == m_picture)
        return m_picture->tag() != 1;
    return backgroundOf(element) != Red;
}

void TLabelDesigner::setPrinted(QWidget* element, bool printed) {
    if (element == m_picture)
        m_picture->setTag(printed ? 0 : 1);
    else if (element)
        setBackground(element, printed ? White : Red);
}

void TLabelDesigner::updateMenuTexts() {
    // The menu offers the opposite of the present state: a red text gets the "print" wording, a
    // white one "do not print".
    const bool red = m_current && m_current != m_picture && !isPrinted(m_current);
    Printthisitem1->setText(red ? m_print : m_doNotPrint);
    Printthisitem2->setText(m_picture && m_picture->tag() == 1 ? m_print : m_doNotPrint);
}

void TLabelDesigner::Printthisitem1Click() {
    if (m_current && m_current != m_picture)
        setPrinted(m_current, !isPrinted(m_current));
}

void TLabelDesigner::Printthisitem2Click() {
    if (m_picture)
        m_picture->setTag(m_picture->tag() == 1 ? 0 : 1);
}

void TLabelDesigner::setFontChooser(FontChooser chooser) {
    fontChooser() = std::move(chooser);
}

void TLabelDesigner::Font1Click() {
    auto* label = qobject_cast<QLabel*>(m_current.data());
    // With the picture or nothing selected the cast gives null, and there is no font to change.
    if (!label)
        return;
    const QColor color = label->palette().color(QPalette::WindowText);
    const auto chosen = fontChooser() ? fontChooser()(this, label->font(), color)
                                      : chooseFont(this, label->font(), color);
    if (chosen)
        applyFont(label, chosen->first, chosen->second);
}

bool TLabelDesigner::applyFont(QWidget* element, const QFont& font, const QColor& color) {
    // White letters would vanish on the white label.
    if (!element || color == White)
        return false;
    element->setFont(font);
    setTextColor(element, color);
    // The label grows or shrinks with its new font; otherwise larger letters would be cut off.
    if (auto* label = qobject_cast<QLabel*>(element))
        label->adjustSize();
    return true;
}

// Moves the printed elements, the picture included, to the left edge of the current one and keeps
// their heights. With the current element at x 6, one at (150, 4) goes to (6, 4); elements
// switched off stay where they are.
void TLabelDesigner::Alignlabels1Click() {
    if (!m_current)
        return;
    const int left = m_current->x();
    for (QWidget* w : namedElements()) {
        if (w == m_handles || !isPrinted(w))
            continue;
        w->move(left, w->y());
    }
    // The picture may have moved, so attached handles are placed around it again.
    if (m_handles && m_handles->target())
        m_handles->attach(m_handles->target());
}

// Selecting a text ends the picture's selection. Any button selects, but only the left one starts
// a drag.
void TLabelDesigner::textPressed(QLabel* label, QMouseEvent* e) {
    if (m_handles)
        m_handles->detach();
    m_current = label;
    m_press = e->position().toPoint();
    m_dragging = e->button() == Qt::LeftButton;
}

void TLabelDesigner::textMoved(QLabel* label, QMouseEvent* e) {
    if (!m_dragging)
        return;
    const QPoint p = e->position().toPoint();
    // The press point is kept in the label's own coordinates. Pressed at x 5 and now at x 9, the
    // label moves 4 to the right, which puts the pointer back over x 5, so each event adds only
    // the new step.
    const int left = label->x() + (p.x() - m_press.x());
    const int top = label->y() + (p.y() - m_press.y());
    // A step that would take any edge out of the label area is not made.
    if (left >= 0 && left + label->width() <= width() && top >= 0 &&
        top + label->height() <= height())
        label->move(left, top);
}

// Returning true ends the event here, so the text or picture does not handle it itself; other
// events go on to QFrame.
bool TLabelDesigner::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    const bool onPicture = watched == m_picture;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (label) {
            textPressed(label, e);
            return true;
        }
        if (onPicture) {
            m_current = m_picture;
            // The left button shows the handles for stretching; another button only selects the
            // picture and hides them.
            if (e->button() == Qt::LeftButton)
                m_handles->attach(m_picture);
            else
                m_handles->detach();
            return true;
        }
        break;
    }
    case QEvent::MouseMove:
        if (label) {
            textMoved(label, static_cast<QMouseEvent*>(event));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (label) {
            m_dragging = false;
            return true;
        }
        break;
    case QEvent::ContextMenu: {
        auto* e = static_cast<QContextMenuEvent*>(event);
        if (label) {
            m_current = label;
            // The wording is refreshed just before the menu opens because the state may have
            // changed since. exec waits until the menu closes, so m_current must be set before it.
            updateMenuTexts();
            PopupMenu1->exec(e->globalPos());
            return true;
        }
        // Attached handles cover the picture and receive its menu request, so both are treated as
        // the picture.
        if (onPicture || watched == m_handles) {
            m_current = m_picture;
            if (m_handles)
                m_handles->detach();
            updateMenuTexts();
            PopupMenu2->exec(e->globalPos());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace orvel::layouts
