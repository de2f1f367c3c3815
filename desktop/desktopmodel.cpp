/*
 * Turns the settings' page lines and the icon sections of the desktop file into sets of pages, one
 * set per company, and draws each icon's picture. LoadDesktopData builds sets, pages and icons in
 * that order; the creating methods work on m_currentSet and m_currentPage, so these must point at
 * the target first. An icon line becomes a Placement, then an IconData with its pictures resolved,
 * then a composed bitmap with a location. Each icon also has a line in its page's managerList,
 * linked by managerIndex, which has to stay in step when icons are removed.
 */
#include "desktop/desktopmodel.h"

#include "platform/texts.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <cmath>

namespace orvel {

// Steps by 0.01 up to full size and by 0.02 above it, so 1.00 gives 1.01 and then 1.03. The 1e-9
// tolerance keeps a scale that is 1 apart from floating-point noise on the small step, and
// rounding to six decimals stops such noise from adding up over many steps. The result is capped
// at 5.
double zoomIn(double scale) {
    scale += scale > 1 + 1e-9 ? 0.02 : 0.01;
    return std::min(std::round(scale * 1e6) / 1e6, 5.0);
}

// The step is chosen from the scale before the change: 1.02 goes to 1.00, and 1.00 to 0.99. The
// result does not fall below 0.3.
double zoomOut(double scale) {
    scale -= scale > 1 + 1e-9 ? 0.02 : 0.01;
    return std::max(std::round(scale * 1e6) / 1e6, 0.3);
}

// A mode other than 1 or 2, such as an unknown number read from the desktop file, draws as Normal.
IconCombine combineOfMode(int mode) {
    switch (mode) {
    case 1:
        return IconCombine::Glow;
    case 2:
        return IconCombine::Transparent;
    default:
        return IconCombine::Normal;
    }
}

// Paints the background in horizontal bands between the full colour and a darker one, which is the
// full colour divided by the strength. Direction 1 is dark at the bottom and full at the top,
// direction 2 the reverse; another direction gives a flat fill. Sizes below 1 are raised to 1 so
// that the image is not null.
QImage MyFillBkg(int width, int height, const DesktopSettings& settings) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    QImage image(width, height, QImage::Format_RGB32);
    int r = 0, g = 0, b = 0;
    ColorToRGB(settings.Bkg_Color, &r, &g, &b);
    // A strength below 1 would divide by zero or brighten: it means no gradient.
    const int strength = settings.Gradient_Strength;
    // The height test protects the band arithmetic: below 4 rows, height / 4 would give no bands
    // and the next division would be by zero.
    if (strength <= 1 || (settings.Gradient_Dir != 1 && settings.Gradient_Dir != 2) || height < 4) {
        image.fill(QColor(r, g, b));
        return image;
    }
    // Example for one channel: red 200 at strength 5 gives a dark end of 40. Over 800 rows the
    // slope is 160 / 800 = 0.2 a row, so in direction 1 band 100, which starts 400 rows up, gets
    // 40 + 80 = 120.
    const int dr = r / strength, dg = g / strength, db = b / strength;
    const int bands = height / 4;
    const int bandHeight = height / bands;
    const double sr = double(r - dr) / height, sg = double(g - dg) / height,
                 sb = double(b - db) / height;
    QPainter painter(&image);
    // Bands run from the bottom up, and the last one is stretched to row 0 to take in rows left
    // over by the integer division. Neighbours share one row, which the later band repaints: with
    // height 10 there are two bands of 5, the first covering rows 4 to 9 and the last rows 0 to 4.
    for (int i = 0; i < bands; ++i) {
        const bool last = i == bands - 1;
        const int top = last ? 0 : height - (i + 1) * bandHeight - 1;
        const int bottom = height - i * bandHeight - 1;
        QColor color;
        const double step = double(i) * bandHeight;
        if (settings.Gradient_Dir == 1)
            color = last ? QColor(r, g, b)
                         : QColor(dr + qRound(sr * step), dg + qRound(sg * step),
                                  db + qRound(sb * step));
        else
            color =
                last ? QColor(dr, dg, db)
                     : QColor(r - qRound(sr * step), g - qRound(sg * step), b - qRound(sb * step));
        painter.fillRect(QRect(0, std::max(top, 0), width, bottom - std::max(top, 0) + 1), color);
    }
    // Drawn after the bands so that the dark lines lie on top of the gradient, on every second row
    // starting at row 0.
    if (settings.Gradient_Pattern > 0) {
        painter.setPen(QColor(dr, dg, db));
        for (int y = 0, n = 0; y < height && n < height / 2; y += 2, ++n)
            painter.drawLine(0, y, width - 1, y);
    }
    return image;
}

TDesktopModel::TDesktopModel(TDesktopConfig& config, TCommandList& commands)
    : m_config(config), m_commands(commands) {}

// Asks Qt for the formats it can read, so the answer depends on the image plugins present at run
// time. Lower case here matches the lower-casing in isPictureFormat.
QStringList TDesktopModel::pictureFormats() {
    QStringList out;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        out << QString::fromLatin1(format).toLower();
    return out;
}

// Accepts the extension with or without its dot and in either case, so ".TGA" and "tga" are
// treated alike. An empty extension is not a picture.
bool TDesktopModel::isPictureFormat(const QString& extension) {
    const QString ext = extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension;
    return !ext.isEmpty() && pictureFormats().contains(ext.toLower());
}

QString TDesktopModel::desktopHelpName(int language) {
    return msg("desktopmodel.howUseDesktop", language);
}

QString TDesktopModel::updateName(int language) {
    return msg("desktopmodel.updateTorvanik", language);
}

// Recognises the two built-in names in either language, since a desktop file may have been saved
// in the other one, and gives the text of the current language. Other names come back unchanged.
QString TDesktopModel::localisedName(const QString& name) const {
    if (name == desktopHelpName(1) || name == desktopHelpName(2))
        return desktopHelpName(language);
    if (name == updateName(1) || name == updateName(2))
        return updateName(language);
    return name;
}

namespace {
// The part after the last dot, without the dot: "a.b.tga" gives "tga", and a name without a dot
// gives an empty text.
QString extensionOf(const QString& name) {
    return QFileInfo(name).suffix();
}
} // namespace

// The current set and page are plain pointers into objects owned by m_sets, so they are reset
// together with it. Pointers to icons or pages handed out earlier are no longer valid unless
// something else shares their ownership.
void TDesktopModel::FreeDesktopMemory() {
    m_sets.clear();
    m_currentSet = nullptr;
    m_currentPage = nullptr;
    DisableLastLayer();
}

// The list holds shared pointers, so the returned plain pointer stays valid while the list grows.
// The new set becomes current with no page open, and CreateIcon returns null until CreateNewPage
// has run.
TPageSet* TDesktopModel::CreateNewSet(const QString& company) {
    auto set = std::make_shared<TPageSet>();
    set->company = company;
    m_sets << set;
    m_currentSet = set.get();
    m_currentPage = nullptr;
    return set.get();
}

// Appends to the current set, making one with an empty company name if there is none. The new page
// becomes current, which createIconsOfPage depends on.
TDesktopPage* TDesktopModel::CreateNewPage() {
    if (!m_currentSet)
        CreateNewSet(QString());
    auto page = std::make_shared<TDesktopPage>();
    m_currentSet->pages << page;
    m_currentPage = page.get();
    return page.get();
}

// CreateNewSet and CreateNewPage move the current pointers, so the shown pair is saved first and
// put back at the end. When no set was open before, the new company's page stays current.
void TDesktopModel::AddNewCompanySet(const QString& company) {
    // The open company's page stays shown; the new company's page gets the icons a company
    // without a page of its own starts with.
    TPageSet* const shownSet = m_currentSet;
    TDesktopPage* const shownPage = m_currentPage;
    CreateNewSet(company);
    CreateNewPage()->name = defaultPageName;
    if (QFileInfo::exists(m_config.locatedFile()) &&
        m_config.file().hasSection(QStringLiteral("Default Images")))
        createIconsOfPage(m_config.file().sectionLines(QStringLiteral("Default Images")));
    if (shownSet) {
        m_currentSet = shownSet;
        m_currentPage = shownPage;
    }
}

// Rebuilds the whole model. Page lines have the form "company=page,page", and the icons of a page
// come from the section "Icons/company/page". The located file must already have been read into
// the configuration. When that file does not exist, the page lines are still brought into line
// with the companies but no set is made.
void TDesktopModel::LoadDesktopData(const QStringList& companies, int checked) {
    FreeDesktopMemory();
    // Tags restart with the new content; the first icon gets 1, which leaves 0 free to mean no
    // icon.
    m_tagCounter = 0;
    DesktopSettings& s = m_config.settings();

    // Page lines in company-menu order; a company without one gets a default page.
    QStringList lines;
    for (const QString& company : companies) {
        QString found;
        // The first line whose key equals the company exactly, case included, is used; later
        // duplicates are dropped when the page lines are replaced below.
        for (const QString& line : s.pageLines) {
            const int eq = line.indexOf(QLatin1Char('='));
            const QString key = eq < 0 ? line.trimmed() : line.left(eq).trimmed();
            if (key == company) {
                found = line;
                break;
            }
        }
        if (found.isEmpty()) {
            if (loadDefaultLanguage)
                loadDefaultLanguage();
            // The flag is not tied to this company: once set, a page of another company that has
            // no icon section is filled from "Default Images" too.
            m_useDefaultIcons = true;
            found = company + QLatin1Char('=') + defaultPageName;
        }
        lines << found;
    }
    s.pageLines = lines;
    if (!QFileInfo::exists(m_config.locatedFile()))
        return;

    const IniFile& file = m_config.file();
    bool lastGaveSet = false;
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? line.trimmed() : line.left(eq).trimmed();
        const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
        lastGaveSet = false;
        // A company listed with nothing after the "=" gets no set here; the check after the loop
        // covers the case where it was the last line.
        if (value.isEmpty())
            continue;
        CreateNewSet(key);
        lastGaveSet = true;
        for (const QString& rawName : value.split(QLatin1Char(','))) {
            const QString pageName = rawName.trimmed();
            const QString section = (QStringLiteral("Icons/") + key + QLatin1Char('/') + pageName);
            QStringList iconLines;
            // An icon section that exists wins even when it has no lines, so a page the user
            // emptied is not refilled with the default icons.
            if (file.hasSection(section))
                iconLines = file.sectionLines(section);
            else if (m_useDefaultIcons && file.hasSection(QStringLiteral("Default Images")))
                iconLines = file.sectionLines(QStringLiteral("Default Images"));
            TDesktopPage* page = CreateNewPage();
            page->name = pageName.isEmpty() ? defaultPageName : pageName;
            page->managerList.clear();
            createIconsOfPage(iconLines);
            if (processEvents)
                processEvents();
        }
    }
    // Without companies, or when no line named a page, one set with a default page is made so that
    // there is a page to show.
    if (m_sets.isEmpty()) {
        CreateNewSet(QStringLiteral("1"));
        CreateNewPage()->name = defaultPageName;
    } else if (!lastGaveSet) {
        // The last line gave no set, so the set before it becomes current and receives an
        // additional default page.
        m_currentSet = m_sets.last().get();
        CreateNewPage()->name = defaultPageName;
    }
    if (!companies.isEmpty() && !m_sets.isEmpty()) {
        m_sets.last()->rememberedPage.clear();
        // A negative index stands for the first company. QStringList::value returns an empty name
        // for an index past the end instead of failing.
        const QString company = companies.value(checked >= 0 ? checked : 0);
        SelectCompanyPageSet(company, companies);
    } else if (m_currentSet && !m_currentSet->pages.isEmpty()) {
        GoToPageByName(m_currentSet->pages.last()->name);
    }
}

// Adds icons to the current page from lines of the form "name#menu=left,top,scale,alpha,mode".
// Comment lines, lines without "=", lines with fewer than two values and pictures that cannot be
// found are skipped, and the rest still load.
void TDesktopModel::createIconsOfPage(const QStringList& lines) {
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1Char(';')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        IconLine icon = parseIconLine(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        if (icon.values.size() < 2)
            continue;
        QString name = icon.name;
        if (isPictureFormat(extensionOf(name))) {
            // The full path replaces the name here because initIconData and CreateIcon test for
            // the file itself and do not search the UI folder.
            name = m_config.GetUIFile(name);
            if (name.isEmpty())
                continue;
        }
        // With a menu position the command decides the name, so a caption stored in another
        // language or before a rename is replaced by the current one. If no command is at that
        // position, the stored name stays.
        if (icon.menu[0] >= 0)
            if (TCommandRecord* command = m_commands.GetCmdListPtr(icon.menu)) {
                const auto program = programCaption ? programCaption(name) : std::nullopt;
                name = program ? *program : command->name;
            }
        name = localisedName(name);
        Placement placement;
        placement.name = name;
        placement.left = icon.values[0].toDouble();
        placement.top = icon.values[1].toDouble();
        // The later values are optional: a missing item reads as an empty text, fails to convert
        // and takes the default. "120,80,50" thus gives scale 50, alpha 255 and mode 0.
        auto item = [&](int i, int def) {
            bool ok = false;
            const int v = icon.values.value(i).toInt(&ok);
            return ok ? v : def;
        };
        placement.scale = item(2, 100);
        placement.alpha = item(3, 255);
        placement.mode = item(4, 0);
        std::copy(std::begin(icon.menu), std::end(icon.menu), placement.menu);
        CreateIcon(placement);
        if (processEvents)
            processEvents();
    }
}

// Starts from a blank IconData, which also wipes the menu indexes, scale, alpha and mode; callers
// have to set these afterwards. The picture fields are filled only when the name is an existing
// file.
void TDesktopModel::initIconData(const QString& name, IconData& data) const {
    data = IconData();
    data.caption = name;
    if (QFileInfo(name).isFile()) {
        data.pictureList = name;
        data.pictures[0] = name;
        data.resolved[0] = name;
    }
}

// Fills the data from the command at the placement's menu position: caption, code, pictures and
// label. When there is no such command only the basic data from initIconData is left. The pictures
// are still bare names afterwards; resolvePictures turns them into paths.
void TDesktopModel::GetCommandData(const Placement& placement, IconData& data) const {
    initIconData(placement.name, data);
    TCommandRecord* command = m_commands.GetCmdListPtr(placement.menu);
    if (!command)
        return;
    const auto program = programCaption ? programCaption(placement.name) : std::nullopt;
    if (program) {
        data.caption = *program;
        data.code = *program;
    } else {
        data.code = command->code;
    }
    data.treeIcon = command->treeIcon;
    data.pictureList = command->pictureList;
    // Kind 1, a command without code, is drawn as a header with its label on the picture; kind 0
    // has its label underneath.
    data.kind = data.code.isEmpty() ? 1 : 0;
    // The picture list joins its items with "+", and "*" stands for the caption. With the caption
    // "Sales", "button+*" gives the picture "button" and the label "Sales". An item starting with
    // "_" is replaced by the variable of that name and stays as written when there is none.
    QString list = data.pictureList;
    list.replace(QLatin1Char('*'), data.caption);
    QStringList items = list.split(QLatin1Char('+'));
    for (QString& item : items) {
        item = item.trimmed();
        if (item.startsWith(QLatin1Char('_')))
            if (auto value = m_commands.variable(item))
                item = *value;
    }
    data.pictureCount = 0;
    // With two to four items the last one is the label and those before it are pictures; a single
    // item is a picture without a label. More than four items give neither pictures nor label.
    switch (items.size()) {
    case 1:
        data.pictureCount = 1;
        break;
    case 2:
        data.pictureCount = 1;
        data.label = items[1];
        break;
    case 3:
        data.pictureCount = 2;
        data.label = items[2];
        break;
    case 4:
        data.pictureCount = 3;
        data.label = items[3];
        break;
    default:
        break;
    }
    for (int i = 0; i < data.pictureCount; ++i)
        data.pictures[i] = items[i];
    if (data.pictureCount > 0) {
        // The last picture also goes to the command record, so this const method still changes the
        // shared command list.
        data.headerPicture = data.pictures[data.pictureCount - 1];
        command->headerPicture = data.headerPicture;
    }
}

// Turns picture names into full paths. A name without an extension gets ".tga". A missing file
// falls back to "default.tga" if the name had an extension or is the first picture; otherwise the
// path stays empty and the drawing leaves that picture out. False, after a report, means an
// unsupported extension or no first picture at all.
bool TDesktopModel::resolvePictures(IconData& data) const {
    for (int i = 0; i < data.pictureCount; ++i) {
        const QString& name = data.pictures[i];
        const QString ext = extensionOf(name);
        if (!ext.isEmpty() && !isPictureFormat(ext)) {
            if (reportError)
                reportError(QStringLiteral("Unsupported Graphic Format File:  = ") + data.caption +
                            QStringLiteral(" / ") + data.pictureList + QStringLiteral(" / ") +
                            data.resolved[i]);
            return false;
        }
        if (!ext.isEmpty()) {
            data.resolved[i] = m_config.GetUIFile(name);
            if (data.resolved[i].isEmpty())
                data.resolved[i] = m_config.GetUIFile(QStringLiteral("default.tga"));
        } else {
            data.resolved[i] = m_config.GetUIFile(name + QStringLiteral(".tga"));
            if (data.resolved[i].isEmpty() && i == 0)
                data.resolved[i] = m_config.GetUIFile(QStringLiteral("default.tga"));
        }
        if (i == 0 && data.resolved[0].isEmpty()) {
            if (reportError)
                reportError(QStringLiteral("Shortcut Image not found:  = ") + data.caption +
                            QStringLiteral(" / ") + data.pictureList + QStringLiteral(" / ") +
                            data.resolved[0]);
            return false;
        }
    }
    return true;
}

// Adds an icon to the current page and returns it, or null when no page is open or its pictures
// cannot be resolved. Nothing is added to the page in the failing cases.
TDesktopIcon* TDesktopModel::CreateIcon(const Placement& placement) {
    if (!m_currentPage)
        return nullptr;
    IconData data;
    initIconData(placement.name, data);
    // A caption that is itself a picture file makes a plain picture icon, kind -1, which needs no
    // command lookup and carries no label.
    const bool pictureIcon =
        isPictureFormat(extensionOf(data.caption)) && QFileInfo(data.caption).isFile();
    if (pictureIcon) {
        data.kind = -1;
    } else {
        GetCommandData(placement, data);
        if (!resolvePictures(data))
            return nullptr;
    }
    // Set only now because GetCommandData begins by resetting the whole record; earlier values
    // would be lost.
    data.scale = placement.scale;
    data.alpha = placement.alpha;
    data.mode = placement.mode;
    std::copy(std::begin(placement.menu), std::end(placement.menu), data.menu);
    addImageLayer(placement, placement.centred ? 5 : 1, data);
    return m_currentPage->icons.last().get();
}

// The bitmap is composed before the location is set, since the size comes from it: a bitmap 64
// wide at scale 50 takes 32. SetLayerXY then moves the icon by its alignment, so a centred one
// placed at x 100 starts at 84.
void TDesktopModel::addImageLayer(const Placement& placement, int alignment, const IconData& data) {
    auto icon = std::make_shared<TDesktopIcon>();
    icon->tag = ++m_tagCounter;
    icon->data = data;
    composeIcon(*icon);
    const double w = icon->bitmap.width() * data.scale / 100.0;
    const double h = icon->bitmap.height() * data.scale / 100.0;
    icon->location = QRectF(placement.left, placement.top, w, h);
    // The caption's line is appended first so that its index can be stored in the icon; the delete
    // and redraw methods reach the list through that index.
    m_currentPage->managerList << data.caption;
    icon->data.managerIndex = int(m_currentPage->managerList.size()) - 1;
    m_currentPage->icons << icon;
    SetLayerXY(placement.left, placement.top, int(m_currentPage->icons.size()) - 1, alignment);
}

// Only rebuilds the bitmap at its natural size. The scale is applied through the location, which
// callers must update when the bitmap's size may have changed. An unreadable picture file gives a
// null bitmap, which iconAt ignores.
void TDesktopModel::composeIcon(TDesktopIcon& icon) const {
    if (icon.data.kind == -1) {
        QImage picture(icon.data.caption);
        icon.bitmap = picture.isNull()
                          ? QImage()
                          : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        icon.bitmap = composeCommandIcon(icon.data);
    }
}

namespace {

// Draws a picture stretched into a box, its end squares kept as they are.
void drawThreeSlices(QPainter& painter, const QImage& picture, const QRect& box) {
    // A 100 by 20 picture drawn into a box 160 wide keeps 20 pixels at each end and stretches the
    // middle 60 to 120. A box too narrow for both ends gets the whole picture scaled instead.
    const int side = std::min(picture.height(), picture.width() / 2);
    if (side <= 0 || box.width() < 2 * side) {
        painter.drawImage(box, picture);
        return;
    }
    const int h = box.height();
    painter.drawImage(QRect(box.left(), box.top(), side, h),
                      picture.copy(0, 0, side, picture.height()));
    painter.drawImage(QRect(box.right() - side + 1, box.top(), side, h),
                      picture.copy(picture.width() - side, 0, side, picture.height()));
    painter.drawImage(QRect(box.left() + side, box.top(), box.width() - 2 * side, h),
                      picture.copy(side, 0, picture.width() - 2 * side, picture.height()));
}

} // namespace

// Draws up to three pictures and a label onto one transparent canvas. A header has the label on
// the first picture, beside the second. Another command has the first picture on top with the
// third centred over it, and the label below with the second picture as its background. The canvas
// size is settled before drawing and grows when the label needs more room; that growth is what
// sets stretch.
QImage TDesktopModel::composeCommandIcon(const IconData& data) const {
    QImage pictures[3];
    int W[3] = {0, 0, 0}, Hs[3] = {0, 0, 0};
    for (int i = 0; i < data.pictureCount && i < 3; ++i) {
        if (!data.resolved[i].isEmpty())
            pictures[i] =
                QImage(data.resolved[i]).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (!pictures[i].isNull()) {
            W[i] = pictures[i].width();
            Hs[i] = pictures[i].height();
        }
    }
    int width = std::max({W[0], W[1], W[2]});
    int height = std::max({Hs[0], Hs[1], Hs[2]});
    const DesktopSettings& s = m_config.settings();
    const DesktopFont& font = data.kind == 1 ? s.headersFont : s.labelsFont;
    const QFont qfont = font.toQFont();
    const QFontMetrics metrics(qfont);
    const bool hasLabel = !data.label.isEmpty();
    // Both are 0 without a label, so the size formulas below need no separate case for it.
    const int tw = hasLabel ? metrics.horizontalAdvance(data.label) : 0;
    const int th = hasLabel ? metrics.height() : 0;
    bool stretch = false;
    int labelX = 0, labelY = 0;

    // The label needs its own width, one text height of margin on each side and the second
    // picture's width; if that exceeds the widest picture, the first picture is stretched to fit.
    if (data.kind == 1) {
        if (hasLabel && 2 * th + tw + W[1] > width) {
            width = 2 * th + tw + W[1];
            stretch = true;
        }
    } else if (hasLabel) {
        // Below the picture goes the taller of the label and its background. A 48 by 48 picture
        // with a label 80 wide and 15 high gives a canvas 2 * 15 + 80 = 110 wide and 48 + 15 = 63
        // high, with the picture at x 55 - 24 = 31 and the text at x 15.
        height += data.pictureCount >= 2 && Hs[1] > th ? Hs[1] : th;
        if (2 * th + tw > width) {
            width = 2 * th + tw;
            stretch = true;
        }
    }
    // An image without area is null and cannot be painted on, so an icon with no readable picture
    // and no label ends here.
    if (width <= 0 || height <= 0)
        return QImage();
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (data.kind == 1) {
        if (!pictures[0].isNull()) {
            const QRect box(0, height / 2 - Hs[0] / 2, width, Hs[0]);
            if (stretch)
                drawThreeSlices(painter, pictures[0], box);
            else
                painter.drawImage(QPoint(0, box.top()), pictures[0]);
        }
        if (hasLabel) {
            if (!pictures[1].isNull())
                painter.drawImage(QPoint(Hs[0] / 2, height / 2 - Hs[1] / 2), pictures[1]);
            // Centres the text in the space between the second picture's right edge and the end of
            // the canvas. With a first picture 20 high, a second 16 wide and a canvas of 160, that
            // space runs from 26 to 160 and its middle is 93.
            labelX = (width + Hs[0] / 2 + W[1]) / 2 - tw / 2;
            labelY = Hs[0] / 2 + (height / 2 - Hs[0] / 2) - th / 2;
        }
    } else {
        const int cx = width / 2;
        if (!pictures[0].isNull())
            painter.drawImage(QPoint(cx - W[0] / 2, 0), pictures[0]);
        if (data.pictureCount >= 2 && !pictures[1].isNull()) {
            // A background taller than the text sits on the bottom edge, and labelY below centres
            // the text in it. A lower one is centred on the text line instead.
            const int y = th < Hs[1] ? height - Hs[1] : height - th / 2 - Hs[1] / 2;
            if (stretch)
                drawThreeSlices(painter, pictures[1],
                                QRect(cx - tw / 2 - th, y, tw + 2 * th, Hs[1]));
            else
                painter.drawImage(QPoint(cx - W[1] / 2, y), pictures[1]);
        }
        if (data.pictureCount >= 3 && !pictures[2].isNull())
            painter.drawImage(QPoint(qRound(cx - W[2] / 2.0), qRound(Hs[0] / 2.0 - Hs[2] / 2.0)),
                              pictures[2]);
        labelX = cx - tw / 2;
        labelY = data.pictureCount >= 2 && Hs[1] > th ? height - Hs[1] / 2 - th / 2 : Hs[0];
    }
    if (hasLabel) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(qfont);
        QColor color = font.qcolor();
        color.setAlpha(255);
        painter.setPen(color);
        // Drawing at a point places the baseline there, so the ascent is added to turn the top of
        // the text into its baseline.
        painter.drawText(QPointF(labelX, labelY + metrics.ascent()), data.label);
    }
    return canvas;
}

// Alignments 1 to 9 tell which point of the icon lies at x, y: left, centre, right across, in rows
// top, middle, bottom. Alignment 5 is the centre and 9 the bottom right corner. For another
// alignment x and y are a distance to move by. An index outside the page is ignored.
void TDesktopModel::SetLayerXY(double x, double y, int index, int alignment) {
    if (!m_currentPage || index < 0 || index >= m_currentPage->icons.size())
        return;
    TDesktopIcon& icon = *m_currentPage->icons[index];
    double w = icon.location.width();
    double h = icon.location.height();
    // A location without a size yet takes the scaled size of the bitmap.
    if (w < 0.1)
        w = icon.bitmap.width() * icon.data.scale / 100.0;
    if (h < 0.1)
        h = icon.bitmap.height() * icon.data.scale / 100.0;
    if (alignment <= 0 || alignment > 9) {
        icon.location.translate(x, y);
        return;
    }
    double left = x;
    switch (alignment) {
    case 2:
    case 5:
    case 8:
        left = x - w / 2;
        break;
    case 3:
    case 6:
    case 9:
        left = x - w;
        break;
    default:
        break;
    }
    double top = y;
    if (alignment >= 4 && alignment <= 6)
        top = y - h / 2;
    else if (alignment >= 7)
        top = y - h;
    icon.location = QRectF(left, top, w, h);
}

// Brings the current page's captions up to date with the command tree. With redraw set it also
// rebuilds pictures, labels and bitmaps; without it the bitmaps keep the old text. Icons without a
// menu position keep their caption.
void TDesktopModel::RedrawAllLayers(bool redraw) {
    DisableLastLayer();
    if (!m_currentPage)
        return;
    for (const auto& icon : m_currentPage->icons) {
        IconData& d = icon->data;
        if (d.caption.isEmpty())
            continue;
        if (d.menu[0] >= 0)
            if (TCommandRecord* command = m_commands.GetCmdListPtr(d.menu)) {
                const auto program = programCaption ? programCaption(d.caption) : std::nullopt;
                d.caption = program ? *program : command->name;
                if (redraw) {
                    // The label follows the command's picture list again.
                    Placement placement;
                    placement.name = d.caption;
                    std::copy(std::begin(d.menu), std::end(d.menu), placement.menu);
                    IconData fresh;
                    GetCommandData(placement, fresh);
                    // The icon keeps its place in the command tree: the next click, and the
                    // next language, find its command by it.
                    std::copy(std::begin(d.menu), std::end(d.menu), fresh.menu);
                    // If the new pictures cannot be resolved the old data stays, so the icon
                    // remains usable. Otherwise the placement values and the list index are
                    // carried over, because the fresh record holds only defaults for them.
                    if (resolvePictures(fresh)) {
                        fresh.scale = d.scale;
                        fresh.alpha = d.alpha;
                        fresh.mode = d.mode;
                        fresh.managerIndex = d.managerIndex;
                        d = fresh;
                    }
                    if (d.managerIndex >= 0 && d.managerIndex < m_currentPage->managerList.size())
                        m_currentPage->managerList[d.managerIndex] =
                            d.label.isEmpty() ? d.caption : d.label;
                }
            }
        if (redraw) {
            // The top left corner is kept while the size follows the new bitmap, since a label in
            // another language may be wider or narrower.
            const QPointF topLeft = icon->location.topLeft();
            composeIcon(*icon);
            icon->location = QRectF(topLeft, QSizeF(icon->bitmap.width() * d.scale / 100.0,
                                                    icon->bitmap.height() * d.scale / 100.0));
        }
        if (processEvents)
            processEvents();
    }
}

// RedrawAllLayers works on the current page only, so each page is made current in turn and the
// shown one is put back afterwards.
void TDesktopModel::RenameAllLayers() {
    TPageSet* set = m_currentSet;
    TDesktopPage* page = m_currentPage;
    for (const auto& s : m_sets)
        for (const auto& p : s->pages) {
            m_currentSet = s.get();
            m_currentPage = p.get();
            RedrawAllLayers(true);
        }
    m_currentSet = set;
    m_currentPage = page;
}

// Names are compared without regard to case and the first match opens. An empty name leaves the
// open page alone, but an unknown name leaves no page open, so callers should pass the name of an
// existing page.
bool TDesktopModel::GoToPageByName(const QString& name) {
    if (name.isEmpty() || !m_currentSet)
        return false;
    m_currentPage = nullptr;
    for (const auto& page : m_currentSet->pages)
        if (page->name.compare(name, Qt::CaseInsensitive) == 0) {
            m_currentPage = page.get();
            m_currentSet->rememberedPage = page->name;
            // The commands may have been renamed while the page was hidden; its captions are
            // refreshed without the cost of composing bitmaps.
            RedrawAllLayers(false);
            return true;
        }
    return false;
}

// Opens the set of a company at its remembered page, or at its first page when that one no longer
// exists. The company must match a set exactly but the box without regard to case. False leaves
// the open set and page as they were; a set without pages counts as success with no page open.
bool TDesktopModel::SelectCompanyPageSet(const QString& company, const QStringList& companyBox) {
    if (m_currentSet && m_currentPage && m_currentSet != m_sets.first().get())
        m_currentSet->rememberedPage = m_currentPage->name;
    for (const auto& set : m_sets) {
        if (set->company != company)
            continue;
        bool inBox = false;
        for (const QString& entry : companyBox)
            inBox = inBox || entry.toUpper() == company.toUpper();
        if (!inBox)
            return false;
        m_currentSet = set.get();
        if (set->pages.isEmpty()) {
            m_currentPage = nullptr;
            return true;
        }
        bool remembered = false;
        for (const auto& page : set->pages)
            remembered = remembered || page->name == set->rememberedPage;
        GoToPageByName(remembered ? set->rememberedPage : set->pages.first()->name);
        return true;
    }
    return false;
}

// Removes the open page; the name only has to belong to some page of the set. The last remaining
// page cannot be removed, so there is a first page to open afterwards.
bool TDesktopModel::DeleteThisPage(const QString& name) {
    if (!m_currentSet || !m_currentPage || m_currentSet->pages.size() < 2)
        return false;
    bool isTab = false;
    for (const auto& page : m_currentSet->pages)
        isTab = isTab || page->name.compare(name, Qt::CaseInsensitive) == 0;
    if (!isTab)
        return false;
    for (int i = 0; i < m_currentSet->pages.size(); ++i)
        if (m_currentSet->pages[i].get() == m_currentPage) {
            m_currentSet->pages.removeAt(i);
            break;
        }
    // The removed page may already be destroyed, so the pointer is cleared before other code can
    // use it.
    m_currentPage = nullptr;
    DisableLastLayer();
    GoToPageByName(m_currentSet->pages.first()->name);
    return true;
}

// Searches the open page only, as do the two lookups below; an icon on another page is not found
// even if its tag exists.
TDesktopIcon* TDesktopModel::GetLayerInfoByTag(int tag) const {
    if (!m_currentPage)
        return nullptr;
    for (const auto& icon : m_currentPage->icons)
        if (icon->tag == tag)
            return icon.get();
    return nullptr;
}

TDesktopIcon* TDesktopModel::GetLayerPtrByListIndex(int managerIndex) const {
    if (!m_currentPage)
        return nullptr;
    for (const auto& icon : m_currentPage->icons)
        if (icon->data.managerIndex == managerIndex)
            return icon.get();
    return nullptr;
}

int TDesktopModel::GetLayerIndexByTag(int tag) const {
    if (!m_currentPage)
        return -1;
    for (int i = 0; i < m_currentPage->icons.size(); ++i)
        if (m_currentPage->icons[i]->tag == tag)
            return i;
    return -1;
}

void TDesktopModel::DeleteLayerInfoByTag(int tag) {
    const int index = GetLayerIndexByTag(tag);
    if (index < 0)
        return;
    // Read before the removal, which may destroy the icon.
    const int line = m_currentPage->icons[index]->data.managerIndex;
    m_currentPage->icons.removeAt(index);
    if (hoveredTag == tag)
        hoveredTag = 0;
    if (selectedTag == tag)
        selectedTag = 0;
    if (line < 0)
        return;
    for (const auto& icon : m_currentPage->icons)
        if (icon->data.managerIndex > line)
            --icon->data.managerIndex;
    if (line < m_currentPage->managerList.size())
        m_currentPage->managerList.removeAt(line);
}

// The end of the list is the front, matching the search order of iconAt. The managerList is
// untouched: its lines are found by managerIndex, so an icon's list position and its line may
// differ from here on.
void TDesktopModel::bringToFront(int tag) {
    const int index = GetLayerIndexByTag(tag);
    if (index >= 0)
        m_currentPage->icons.move(index, m_currentPage->icons.size() - 1);
}

// Searches from the end so that the front icon wins where several overlap. The whole rectangle
// counts, including transparent parts of the picture.
TDesktopIcon* TDesktopModel::iconAt(const QPointF& point) const {
    if (!m_currentPage)
        return nullptr;
    for (auto it = m_currentPage->icons.crbegin(); it != m_currentPage->icons.crend(); ++it)
        if ((*it)->location.contains(point) && !(*it)->bitmap.isNull())
            return it->get();
    return nullptr;
}

// The result is at least the panel's size. Fractional edges are rounded up so that no part is cut
// off: a right edge at 300.2 gives 301.
QSize TDesktopModel::contentExtent() const {
    int right = panelSize.width(), bottom = panelSize.height();
    if (m_currentPage)
        for (int i = 1; i < m_currentPage->icons.size(); ++i) {
            const QRectF& r = m_currentPage->icons[i]->location;
            right = std::max(right, int(std::ceil(r.right())));
            bottom = std::max(bottom, int(std::ceil(r.bottom())));
        }
    return QSize(right, bottom);
}

// Renames the page in each set that has it and tells whether there was one. A set that already has
// a page with the new name is skipped, which keeps the two from sharing a name; as case is
// ignored, a change of case alone is skipped too.
bool TDesktopModel::renamePages(const QString& from, const QString& to) {
    if (from.isEmpty() || to.isEmpty())
        return false;
    bool renamed = false;
    for (const auto& set : m_sets) {
        bool taken = false;
        for (const auto& page : set->pages)
            taken = taken || page->name.compare(to, Qt::CaseInsensitive) == 0;
        if (taken)
            continue;
        for (const auto& page : set->pages)
            if (page->name.compare(from, Qt::CaseInsensitive) == 0) {
                // Compared before the page gets its new name, as afterwards the remembered page
                // could no longer be recognised.
                if (set->rememberedPage == page->name)
                    set->rememberedPage = to;
                page->name = to;
                renamed = true;
            }
    }
    return renamed;
}

} // namespace orvel
