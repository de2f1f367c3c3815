/*
 * Draws the skin of screens and dialogs from the one set of values behind skinOptions. A SkinImage
 * keeps its picture unscaled and scales and tints it at each paint, so it follows the widget's
 * size and palette. A dialog page is built in a fixed order: addSkinnedBody installs the column,
 * addSkinnedFooter appends to it, and applyDialogSkin then loads the pictures and sets the window
 * colour.
 */
#include "forms/skin.h"

#include "foundation/linksection.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace orvel {

SkinOptions& skinOptions() {
    static SkinOptions options;
    return options;
}

void applyFormStyle(QWidget* form) {
    const SkinOptions& o = skinOptions();
    if (o.Options_Form_Color.isValid()) {
        QPalette p = form->palette();
        p.setColor(QPalette::Window, o.Options_Form_Color);
        form->setPalette(p);
        form->setAutoFillBackground(true);
    }
    // An alpha of 200 gives an opacity of about 0.78. Values outside the range give an opaque
    // window, so a small or zero alpha cannot make it invisible.
    if (o.Options_Alpha >= 127 && o.Options_Alpha <= 254)
        form->setWindowOpacity(o.Options_Alpha / 255.0);
    else
        form->setWindowOpacity(1.0);
}

QImage skinCompose(const QImage& picture, const QColor& windowColor) {
    QImage out(picture.size(), QImage::Format_ARGB32);
    // With both images in ARGB32 a scan line can be read as an array of QRgb, whatever format the
    // picture had.
    const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
    const int br = windowColor.red(), bg = windowColor.green(), bb = windowColor.blue();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            // The weights add up to 256, so white gives exactly 255. A grey of 200 is inverted to
            // 55 and turns the window colour (200, 150, 30) into (145, 95, 0).
            const int grey = (61 * qRed(in[x]) + 174 * qGreen(in[x]) + 21 * qBlue(in[x])) / 256;
            const int inverted = 255 - grey;
            o[x] = qRgb(std::max(0, br - inverted), std::max(0, bg - inverted),
                        std::max(0, bb - inverted));
        }
    }
    return out;
}

SkinImage::SkinImage(QWidget* parent) : QWidget(parent) {}

void SkinImage::setSkinPicture(const QString& fileName) {
    setSkinSource(QImage(fileName), true);
}

void SkinImage::setPlainPicture(const QString& fileName) {
    setSkinSource(QImage(fileName), false);
}

void SkinImage::setSkinSource(const QImage& picture, bool skinned) {
    // A file that could not be read arrives as a null image, and paintEvent then leaves just the
    // window colour.
    m_source = picture;
    m_skinned = skinned;
    update();
}

void SkinImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor window = palette().color(QPalette::Window);
    p.fillRect(rect(), window);
    if (m_source.isNull())
        return;
    const QImage scaled = m_source.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.drawImage(0, 0, m_skinned ? skinCompose(scaled, window) : scaled);
}

void ApplySkinBackground(SkinImage* image) {
    if (!skinOptions().Options_Bkg.isEmpty())
        image->setSkinPicture(skinOptions().Options_Bkg);
}

void CopySkinImage(const SkinImage* source, SkinImage* target) {
    target->setSkinSource(source->source(), true);
}

void ApplySkinFooter(SkinImage* image) {
    if (!skinOptions().Options_Bottom.isEmpty())
        image->setPlainPicture(skinOptions().Options_Bottom);
}

SkinImage* addSkinnedBody(QWidget* dialog) {
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* body = new SkinImage(dialog);
    body->setObjectName(QStringLiteral("ImgBkg_01"));
    column->addWidget(body, 1);
    return body;
}

SkinnedFooter addSkinnedFooter(QWidget* dialog, const char* name) {
    auto* footer = new SkinImage(dialog);
    footer->setObjectName(QLatin1String(name));
    auto* buttons = new QHBoxLayout(footer);
    // The cast relies on the QVBoxLayout that addSkinnedBody installed, so that call must come
    // first.
    static_cast<QVBoxLayout*>(dialog->layout())->addWidget(footer);
    return {footer, buttons};
}

void applyDialogSkin(QWidget* dialog, SkinImage* body, SkinImage* footer) {
    ApplySkinBackground(body);
    ApplySkinFooter(footer);
    applyFormStyle(dialog);
}

} // namespace orvel
