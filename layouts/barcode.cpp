/*
 * Turns a product's UPC code into an EAN-13 drawing that can be painted at whatever size the label
 * gives it. ean13Code checks or completes the digits, ean13Drawing has zint encode them and copies
 * the resulting bars and texts into a VectorBarcode, and paint scales those to the target.
 * BarcodeCache sits in front and keeps each result by trimmed code, including the null of a code
 * without a barcode.
 */
#include "layouts/barcode.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <vector>
#include <zint.h>

namespace orvel::layouts {

std::optional<QString> ean13Code(const QString& upc) {
    const QString code = upc.trimmed();
    if (code.size() != 12 && code.size() != 13)
        return std::nullopt;
    int sum = 0;
    // Compared with 0 and 9 directly, since the sum below subtracts '0' and digits of other
    // scripts would spoil it.
    for (int i = 0; i < code.size(); ++i)
        if (code[i] < QLatin1Char('0') || code[i] > QLatin1Char('9'))
            return std::nullopt;
    // Weights alternate 1 and 3 from the left. For 400638133393 the sum is 89, so the check digit
    // is 10 - 9 = 1. The outer % 10 below turns the 10 of a sum ending in 0 into 0.
    for (int i = 0; i < 12; ++i)
        sum += (code[i].unicode() - '0') * (i % 2 == 0 ? 1 : 3);
    const QChar check = QLatin1Char(char('0' + (10 - sum % 10) % 10));
    if (code.size() == 12)
        return code + check;
    if (code[12] != check)
        return std::nullopt;
    return code;
}

namespace {

// zint's vectors in its own units: bars and the digits below them. Fonts are sized in tenths of
// a unit (a pixel size is whole); the digits' places are worked out once, when the code is.
class VectorBarcode : public report::ItemDrawing {
public:
    struct Text {
        QPointF at; // left end of the baseline, in tenths of a unit
        QString text;
    };
    QSizeF size;
    std::vector<QRectF> bars;
    std::vector<Text> texts;
    QFont font;

    // Turns zint's anchor into the left end that drawText needs: align 1 means x is the left end,
    // 2 the right end, and other values the centre. With x = 20 and a text 100 tenths wide, left
    // becomes 200, 100 or 150.
    void place(double x, double y, int align, double fontSize, const QString& text) {
        font = digitsFont(fontSize);
        const double w = QFontMetricsF(font).horizontalAdvance(text);
        const double left = align == 1 ? x * 10 : align == 2 ? x * 10 - w : x * 10 - w / 2;
        texts.push_back({QPointF(left, y * 10), text});
    }

    void paint(QPainter& painter, const QRectF& target) const override {
        // Also keeps the scaling below from dividing by zero.
        if (size.isEmpty())
            return;
        painter.save();
        painter.translate(target.topLeft());
        // Width and height scale separately, so the barcode fills the target even when the
        // proportions differ. Without a pen the bars keep their exact width.
        painter.scale(target.width() / size.width(), target.height() / size.height());
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.drawRects(bars.data(), int(bars.size()));
        if (!texts.empty()) {
            painter.setPen(Qt::black);
            // Texts are stored in tenths of a unit, so this shrinks them back to the scale of the
            // bars.
            painter.scale(0.1, 0.1);
            painter.setFont(font);
            for (const Text& t : texts)
                painter.drawText(t.at, t.text);
        }
        painter.restore();
    }

private:
    static QFont digitsFont(double size) {
        static const QFont base(QStringLiteral("Liberation Sans"));
        QFont f = base;
        // A size of 10 gives 80 pixels; Qt needs a pixel size above zero, hence the lower bound of
        // 1.
        f.setPixelSize(std::max(1, int(size * 10 * 0.8)));
        return f;
    }
};

} // namespace

std::shared_ptr<const report::ItemDrawing> ean13Drawing(const QString& code) {
    const std::optional<QString> digits = ean13Code(code);
    if (!digits)
        return nullptr;
    zint_symbol* symbol = ZBarcode_Create();
    if (!symbol)
        return nullptr;
    symbol->symbology = BARCODE_EANX;
    symbol->height = 50;
    symbol->show_hrt = 1;
    const QByteArray data = digits->toLatin1();
    std::shared_ptr<VectorBarcode> drawing;
    // Results below ZINT_ERROR are at most warnings and still leave a usable symbol.
    if (ZBarcode_Encode_and_Buffer_Vector(symbol,
                                          reinterpret_cast<const unsigned char*>(data.constData()),
                                          int(data.size()), 0) < ZINT_ERROR &&
        symbol->vector) {
        drawing = std::make_shared<VectorBarcode>();
        drawing->size = QSizeF(symbol->vector->width, symbol->vector->height);
        for (auto* r = symbol->vector->rectangles; r; r = r->next)
            drawing->bars.emplace_back(r->x, r->y, r->width, r->height);
        for (auto* s = symbol->vector->strings; s; s = s->next)
            drawing->place(s->x, s->y, s->halign, s->fsize,
                           QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length));
    }
    // Frees the vectors too, which is why bars and texts were copied; on a failed encoding drawing
    // is still null here.
    ZBarcode_Delete(symbol);
    return drawing;
}

// The 12-digit and 13-digit forms of one code are separate keys, each encoded once.
std::shared_ptr<const report::ItemDrawing> BarcodeCache::forUpc(const QString& upc) {
    const QString key = upc.trimmed();
    auto it = m_drawings.constFind(key);
    if (it != m_drawings.constEnd())
        return *it;
    auto drawing = ean13Drawing(key);
    m_drawings.insert(key, drawing);
    return drawing;
}

} // namespace orvel::layouts
