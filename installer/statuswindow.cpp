/*
 * Shows the progress of a run behind the same Progress calls in two forms: TForm1 with labels and
 * a bar, TextProgress as lines on standard output. In both, setRange() starts a count at 0 and
 * advance() moves it one step until the maximum. TForm1 handles pending events after each text
 * change, so the window is redrawn while a run keeps its thread busy.
 */
#include "installer/statuswindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTextStream>

namespace orvel::installer {

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Installing Sql Server Express and Creating databases"));
    setFixedSize(627, 135);
    setAutoFillBackground(true);
    QPalette pal = palette();
    QLinearGradient gradient(0, 0, 0, 135);
    gradient.setColorAt(0, QColor(0xE8, 0xEE, 0xF8));
    gradient.setColorAt(1, QColor(0xB8, 0xC8, 0xE4));
    pal.setBrush(QPalette::Window, gradient);
    setPalette(pal);

    auto label = [this](int y, int pixelSize, const QString& name) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        // The height follows the font: the 16 pixel heading at 36 is 24 high and ends at 60, just
        // above the status line at 62, which ends at 81, above the bar at 88.
        l->setGeometry(8, y, 609, pixelSize + 8);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QFont f = l->font();
        f.setBold(true);
        f.setPixelSize(pixelSize);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: navy;"));
        return l;
    };
    m_heading = label(36, 16, QStringLiteral("Label1"));
    m_status = label(62, 11, QStringLiteral("Label2"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setGeometry(8, 88, 609, 17);
    m_progress->setTextVisible(false);
}

void TForm1::heading(const QString& text) {
    m_heading->setText(text);
    QApplication::processEvents();
}

void TForm1::status(const QString& text) {
    m_status->setText(text);
    m_status->repaint();
    QApplication::processEvents();
}

void TForm1::setRange(int maximum) {
    // A maximum of 0 would turn the bar into Qt's busy indicator, as minimum and maximum are then
    // equal.
    m_progress->setRange(0, maximum);
    m_progress->setValue(0);
}

void TForm1::advance() {
    m_progress->setValue(qMin(m_progress->value() + 1, m_progress->maximum()));
}

void TextProgress::heading(const QString& text) {
    QTextStream(stdout) << text << Qt::endl;
}

void TextProgress::status(const QString& text) {
    QTextStream(stdout) << "[" << m_position << "/" << m_maximum << "] " << text << Qt::endl;
}

void TextProgress::setRange(int maximum) {
    m_maximum = maximum;
    m_position = 0;
}

// Until setRange() is called the maximum is 0, so the position stays at 0 and status() prints
// [0/0].
void TextProgress::advance() {
    m_position = qMin(m_position + 1, m_maximum);
}

} // namespace orvel::installer
