/*
 * Loads a skin text file into the desktop settings, computes the tinted backgrounds of dialogs,
 * and runs the dialog in which a skin is browsed, edited and picked. The dialog applies nothing
 * itself: a click on a file stores its path in selectedSkinPath, and Apply closes the dialog as
 * accepted, leaving that path behind for ReadSkinInifile. Keywords come from a marker line inside
 * each skin file, and the files are read again from disk at each use, with no cache. The two list
 * boxes hold the dialog's state, and a file entry may carry a one-character mark that has to be
 * stripped before it serves as a name.
 */
#include "desktop/skins.h"

#include "platform/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

namespace orvel {

// Settings are overwritten in place. Nearly every key is read with the present setting as its
// default, so a skin that leaves a key out keeps what was there, and applying two skins in turn
// mixes them. The tab font colour is the exception.
SkinResult ReadSkinInifile(const QString& path, TDesktopConfig& config, TCommandList& commands) {
    SkinResult result;
    const IniFile ini(path);
    DesktopSettings& s = config.settings();
    auto text = [&](const QString& section, const QString& key, const QString& def) {
        return ini.value(section, key, def);
    };
    // A missing key and a text that is no number both give the default. Hexadecimal forms such as
    // "$FF" are accepted as well as decimal ones.
    auto integer = [&](const QString& section, const QString& key, qint64 def) {
        return parseProfileInteger(ini.value(section, key)).value_or(def);
    };
    // The default goes through a signed 32-bit value because system colours are written as
    // negative numbers: -16777201 is clBtnFace.
    auto color = [&](const QString& section, const QString& key, TColor def) {
        return TColor(integer(section, key, qint32(def)));
    };
    const QString files = QStringLiteral("Files"), options = QStringLiteral("Options"),
                  other = QStringLiteral("Other"), fonts = QStringLiteral("Fonts");

    // Variables are replaced as a whole, not merged: one defined before and absent from the skin
    // is gone afterwards. Without a Var section the old variables, varLines and skinVariables stay
    // as they are.
    if (ini.hasSection(QStringLiteral("Var"))) {
        QStringList lines;
        for (const QString& line : ini.sectionLines(QStringLiteral("Var")))
            if (!line.startsWith(QLatin1Char(';')))
                lines << line;
        commands.FreeAllVars();
        commands.VarsToList(lines, config.paths());
        s.varLines = lines;
        s.skinVariables = true;
    }
    // The name is compared and stored as written in the skin, without GetUIFile, so naming the
    // same picture again does not ask for a reload.
    const QString bkg = text(files, QStringLiteral("Bkg_File"), s.Bkg_File);
    if (bkg != s.Bkg_File) {
        s.Bkg_File = bkg;
        result.backgroundChanged = true;
    }
    // The default passes through GetUIFile too, so the setting is resolved again even when the
    // skin does not mention it.
    auto file = [&](const QString& section, const QString& key, const QString& current) {
        return config.GetUIFile(text(section, key, current));
    };
    s.Splash_File = file(files, QStringLiteral("Splash_File"), s.Splash_File);
    s.Exit_File = file(files, QStringLiteral("Exit_File"), s.Exit_File);
    s.Contact_File = file(files, QStringLiteral("Contact_File"), s.Contact_File);
    s.Status_Bar = file(files, QStringLiteral("Status_Bar"), s.Status_Bar);
    s.About_File = file(files, QStringLiteral("About_File"), s.About_File);
    s.Tab_Normal = file(files, QStringLiteral("Tab_Normal"), s.Tab_Normal);
    s.Tab_Active = file(files, QStringLiteral("Tab_Active"), s.Tab_Active);
    // Graphic tabs need both pictures, so one empty name is enough to turn them off. Nothing here
    // turns them on again.
    if (s.Tab_Normal.isEmpty() || s.Tab_Active.isEmpty())
        s.Graphic_Tabs = false;
    s.Options_Bkg = file(options, QStringLiteral("Options_Bkg"), s.Options_Bkg);
    s.Options_Top = file(options, QStringLiteral("Options_Top"), s.Options_Top);
    s.Options_Bottom = file(options, QStringLiteral("Options_Bottom"), s.Options_Bottom);
    s.Options_Company = file(options, QStringLiteral("Options_Company"), s.Options_Company);
    s.Options_Font_Color =
        color(options, QStringLiteral("Options_Font_Color"), s.Options_Font_Color);
    s.Options_Form_Color =
        color(options, QStringLiteral("Options_Form_Color"), s.Options_Form_Color);
    s.Options_Msg_Color = color(options, QStringLiteral("Options_Msg_Color"), s.Options_Msg_Color);
    s.Options_Msg_Font_Color =
        color(options, QStringLiteral("Options_Msg_Font_Color"), s.Options_Msg_Font_Color);
    s.Options_DbGrid_Color =
        color(options, QStringLiteral("Options_DbGrid_Color"), s.Options_DbGrid_Color);
    s.Options_Alpha = int(integer(options, QStringLiteral("Options_Alpha"), s.Options_Alpha));
    s.Gradient_Strength =
        int(integer(other, QStringLiteral("Gradient_Strength"), s.Gradient_Strength));
    s.Gradient_Pattern =
        int(integer(other, QStringLiteral("Gradient_Pattern"), s.Gradient_Pattern));
    s.Gradient_Dir = int(integer(other, QStringLiteral("Gradient_Dir"), s.Gradient_Dir));
    // This must come after Bkg_File was read: a changed colour clears the picture, even one the
    // same skin has just set. A skin that repeats the present colour keeps its picture.
    const TColor bkgColor = color(other, QStringLiteral("Bkg_Color"), s.Bkg_Color);
    if (bkgColor != s.Bkg_Color) {
        s.Bkg_Color = bkgColor;
        s.Bkg_File.clear();
        result.backgroundChanged = true;
    }
    // A skin without a tab colour gives the tabs the window-text colour.
    s.tabsFont.color = color(fonts, QStringLiteral("Tabs_Font_Color"), clWindowText);
    s.Tab_Pos = int(integer(other, QStringLiteral("Tab_Pos"), s.Tab_Pos));
    s.Status_Bar_Pos = int(integer(other, QStringLiteral("Status_Bar_Pos"), s.Status_Bar_Pos));
    s.Menu_Color = color(other, QStringLiteral("Menu_Color"), s.Menu_Color);
    s.Status_Bar_Color = color(other, QStringLiteral("Status_Bar_Color"), s.Status_Bar_Color);
    s.Panels_Color = color(other, QStringLiteral("Panels_Color"), s.Panels_Color);
    s.treeFont.color = color(fonts, QStringLiteral("Font_Color"), s.treeFont.color);
    s.headersFont.color = color(fonts, QStringLiteral("Headers_Font_Color"), s.headersFont.color);
    s.labelsFont.color = color(fonts, QStringLiteral("Labels_Font_Color"), s.labelsFont.color);
    s.tabsFont.color = color(fonts, QStringLiteral("Tabs_Font_Color"), s.tabsFont.color);
    s.labelsFont.size = int(integer(fonts, QStringLiteral("Labels_Font_Size"), s.labelsFont.size));
    s.headersFont.size =
        int(integer(fonts, QStringLiteral("Headers_Font_Size"), s.headersFont.size));
    s.treeFont.size = int(integer(fonts, QStringLiteral("Font_Size"), s.treeFont.size));
    s.tabsFont.size = int(integer(fonts, QStringLiteral("Tabs_Font_Size"), s.tabsFont.size));
    // The current style makes a round trip through its text form, so it can serve as the default
    // of a text key and come back unchanged.
    auto style = [&](const QString& key, int current) {
        return TextToFontStyle(text(fonts, key, FontStyleToText(current)));
    };
    s.treeFont.style = style(QStringLiteral("Font_Style"), s.treeFont.style);
    s.treeFont.name = text(fonts, QStringLiteral("Font_Name"), s.treeFont.name);
    s.headersFont.style = style(QStringLiteral("Headers_Font_Style"), s.headersFont.style);
    s.headersFont.name = text(fonts, QStringLiteral("Headers_Font_Name"), s.headersFont.name);
    s.labelsFont.style = style(QStringLiteral("Labels_Font_Style"), s.labelsFont.style);
    s.labelsFont.name = text(fonts, QStringLiteral("Labels_Font_Name"), s.labelsFont.name);
    s.tabsFont.style = style(QStringLiteral("Tabs_Font_Style"), s.tabsFont.style);
    s.tabsFont.name = text(fonts, QStringLiteral("Tabs_Font_Name"), s.tabsFont.name);
    return result;
}

// Only the first line containing the marker counts, wherever in the line it stands and in whatever
// letter case. The result is empty when the file can't be opened, when no line has the marker, or
// when nothing but blanks follows it, since SplitToStringList then returns nothing.
std::optional<QStringList> GetKeyWordsFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        QString line = raw;
        line.remove(QLatin1Char('\r'));
        // Anything past 255 characters is ignored, which can cut the last keyword short or hide a
        // marker that starts further on.
        line = line.left(255);
        const int at = line.toUpper().indexOf(QLatin1String("SKIN_KEYWORDS"));
        if (at < 0)
            continue;
        // The keyword and the one character after it ("=") go.
        return SplitToStringList(line.mid(at + 14), QLatin1Char(','));
    }
    return std::nullopt;
}

// Returns bare names without the folder, hidden files included. Matching is done here on
// upper-cased names so that it does not depend on the file system: "Skin_blue.TXT" is listed,
// "MySkin.txt" is not.
QStringList ListSkinFiles(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted))
        if (name.toUpper().startsWith(QLatin1String("SKIN")) &&
            name.toUpper().endsWith(QLatin1String(".TXT")))
            out << name;
    return out;
}

// The floor at 0 matters because qRgba keeps just the low eight bits of each channel: 30 less 55
// would wrap to 231 instead of giving 0.
QRgb skinCombine(QRgb d, QRgb s) {
    auto sub = [](int a, int b) { return std::max(0, a - b); };
    return qRgba(sub(qRed(d), qRed(s)), sub(qGreen(d), qGreen(s)), sub(qBlue(d), qBlue(s)),
                 sub(qAlpha(d), qAlpha(s)));
}

// The conversion to ARGB32 guarantees four bytes per pixel, which the cast of each row to QRgb
// relies on. The picture's own alpha plays no part in the result, whose alpha is 0.
QImage dialogSkinImage(const QImage& picture) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            // The weights add up to 256, so white gives exactly 255 and is stored as 0, while
            // black is stored as 255. Pure red gives 61 * 255 / 256 = 60 and is stored as 195.
            const int i = (61 * qRed(row[x]) + 174 * qGreen(row[x]) + 21 * qBlue(row[x])) / 256;
            // Grey with alpha 255, then all four channels inverted.
            row[x] = qRgba(255 - i, 255 - i, 255 - i, 0);
        }
    }
    return out;
}

// A null picture is no error: the result is then the plain dialog colour.
QImage skinnedBackground(const QColor& dialogColor, const QImage& picture, const QSize& size) {
    QImage background(size, QImage::Format_ARGB32);
    background.fill(dialogColor);
    if (picture.isNull())
        return background;
    // Ignoring the aspect ratio makes the skin exactly as large as the background. The loop below
    // depends on it, as it uses the same x and y in both images.
    const QImage skin =
        dialogSkinImage(picture).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int y = 0; y < size.height(); ++y) {
        auto* d = reinterpret_cast<QRgb*>(background.scanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(skin.constScanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = skinCombine(d[x], s[x]);
            // Alpha is set to 255 whatever the subtraction gave, so the background is opaque.
            d[x] = qRgba(qRed(c), qGreen(c), qBlue(c), 255);
        }
    }
    return background;
}

// The label keeps what it shows when no skin picture is configured or the file can't be read as an
// image.
void ApplyDialogSkin(QLabel* picture, const DesktopSettings& settings) {
    if (!picture || settings.Options_Bkg.isEmpty())
        return;
    const QImage source(settings.Options_Bkg);
    if (source.isNull())
        return;
    // A label without a size yet gets a 400 by 300 picture. Scaled contents then stretch it to
    // whatever size the label takes later.
    const QSize size = picture->size().isEmpty() ? QSize(400, 300) : picture->size();
    picture->setPixmap(QPixmap::fromImage(
        skinnedBackground(colorFromTColor(settings.Options_Form_Color), source, size)));
    picture->setScaledContents(true);
}

void applyShellDialogLook(QDialog* dialog, const DesktopSettings& settings) {
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, colorFromTColor(settings.Options_Form_Color));
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    // Outside 127 to 254 the dialog is fully opaque: 200 gives an opacity of about 0.78, but 100
    // gives 1.0, so a low value can't make a dialog nearly invisible.
    const bool translucent = settings.Options_Alpha >= 127 && settings.Options_Alpha <= 254;
    dialog->setWindowOpacity(translucent ? settings.Options_Alpha / 255.0 : 1.0);
}

// Returned by reference because the dialog writes through it. There is one path for all instances,
// empty until a skin is clicked or saved.
QString& TMySkinDialog::selectedSkinPath() {
    static QString path;
    return path;
}

// Builds the widgets and leaves the lists empty; showEvent fills them. The paths are kept as a
// copy, whereas the settings are needed only during construction.
TMySkinDialog::TMySkinDialog(const DesktopPaths& paths, const DesktopSettings& settings,
                             QWidget* parent)
    : QDialog(parent), m_paths(paths) {
    setObjectName(QStringLiteral("TMySkinDialog"));
    setWindowTitle(QStringLiteral("Skins"));
    auto* grid = new QGridLayout(this);
    labelSkins = new QLabel(QStringLiteral("Skins"), this);
    labelSkins->setObjectName(QStringLiteral("labelSkins"));
    LabelSkinCount = new QLabel(QStringLiteral("0"), this);
    LabelSkinCount->setObjectName(QStringLiteral("LabelSkinCount"));
    ListBoxSkins = new QListWidget(this);
    ListBoxSkins->setObjectName(QStringLiteral("ListBoxSkins"));
    LabelKeywords = new QLabel(QStringLiteral("Keywords"), this);
    LabelKeywords->setObjectName(QStringLiteral("LabelKeywords"));
    ListBoxKeywords = new QListWidget(this);
    ListBoxKeywords->setObjectName(QStringLiteral("ListBoxKeywords"));
    MemoSkins = new QPlainTextEdit(this);
    MemoSkins->setObjectName(QStringLiteral("MemoSkins"));
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnApplySkin = new QPushButton(QStringLiteral("Apply"), this);
    btnApplySkin->setObjectName(QStringLiteral("btnApplySkin"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    grid->addWidget(labelSkins, 0, 0);
    grid->addWidget(LabelSkinCount, 0, 1);
    grid->addWidget(ListBoxSkins, 1, 0, 1, 2);
    grid->addWidget(LabelKeywords, 2, 0, 1, 2);
    grid->addWidget(ListBoxKeywords, 3, 0, 1, 2);
    grid->addWidget(MemoSkins, 0, 2, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnApplySkin);
    buttons->addWidget(btnClose);
    grid->addLayout(buttons, 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    resize(720, 460);
    applyShellDialogLook(this, settings);
    // itemClicked comes from the user's mouse and not from setCurrentRow, so code that selects a
    // row has to call the handler itself, as ListBoxKeywordsClick does.
    connect(ListBoxSkins, &QListWidget::itemClicked, this, [this] { ListBoxSkinsClick(); });
    connect(ListBoxKeywords, &QListWidget::itemClicked, this, [this] { ListBoxKeywordsClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    // Close leaves selectedSkinPath as the last click set it, so only the dialog's result tells
    // Apply from Close.
    connect(btnApplySkin, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// The trailing slash goes because callers add their own before the file name. The result can be
// empty.
QString TMySkinDialog::SkinFolder() const {
    QString folder = m_paths.uiFolder();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// Strips the "+" or "-" put there by ListBoxKeywordsClick. It can't eat part of a real name, since
// ListSkinFiles lists only names that begin with "SKIN".
QString TMySkinDialog::FixFName(const QString& entry) {
    if (entry.startsWith(QLatin1Char('+')) || entry.startsWith(QLatin1Char('-')))
        return entry.mid(1);
    return entry;
}

void TMySkinDialog::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}

// The file list has to be filled before FillSkinKeywords, which walks its entries. Everything the
// user had selected, marked or typed is lost here, and Apply stays disabled until a skin is
// clicked.
void TMySkinDialog::FormShow() {
    ListBoxSkins->clear();
    // An empty folder name must not reach QDir, which would take it as the current directory.
    if (!SkinFolder().isEmpty())
        ListBoxSkins->addItems(ListSkinFiles(SkinFolder()));
    btnApplySkin->setEnabled(false);
    FillSkinKeywords();
    LabelSkinCount->setText(QString::number(ListBoxSkins->count()));
}

void TMySkinDialog::FillSkinKeywords() {
    MemoSkins->clear();
    ListBoxKeywords->clear();
    QStringList seen;
    for (int i = 0; i < ListBoxSkins->count(); ++i) {
        const auto keywords = GetKeyWordsFromFile(SkinFolder() + QLatin1Char('/') +
                                                  FixFName(ListBoxSkins->item(i)->text()));
        if (!keywords)
            continue;
        // Blank entries, as in "a,,b", are skipped. Of spellings that differ only in case, the
        // first one met is shown.
        for (const QString& keyword : *keywords)
            if (!keyword.isEmpty() && !seen.contains(keyword, Qt::CaseInsensitive)) {
                seen << keyword;
                ListBoxKeywords->addItem(keyword);
            }
    }
}

namespace {
// A file that can't be opened gives the same empty text as an empty file.
QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

void TMySkinDialog::ListBoxSkinsClick() {
    QListWidgetItem* item = ListBoxSkins->currentItem();
    if (!item)
        return;
    const QString path = SkinFolder() + QLatin1Char('/') + FixFName(item->text());
    MemoSkins->setPlainText(readText(path));
    btnApplySkin->setEnabled(true);
    selectedSkinPath() = path;
}

// Marks each skin file "+" or "-" by whether it has the clicked keyword in exactly that spelling,
// then opens the first match as if it had been clicked. Without a match, the selection and the
// memo stay as they are.
void TMySkinDialog::ListBoxKeywordsClick() {
    QListWidgetItem* keywordItem = ListBoxKeywords->currentItem();
    if (!keywordItem)
        return;
    const QString keyword = keywordItem->text();
    int first = -1;
    for (int i = 0; i < ListBoxSkins->count(); ++i) {
        QListWidgetItem* item = ListBoxSkins->item(i);
        const QString name = FixFName(item->text());
        const auto keywords = GetKeyWordsFromFile(SkinFolder() + QLatin1Char('/') + name);
        const bool has = keywords && keywords->contains(keyword, Qt::CaseSensitive);
        // The mark is put before the stripped name, so repeated clicks replace it instead of
        // piling up "+-+" in front.
        item->setText((has ? QStringLiteral("+") : QStringLiteral("-")) + name);
        if (has && first < 0)
            first = i;
    }
    if (first < 0)
        return;
    ListBoxSkins->setCurrentRow(first);
    ListBoxSkinsClick();
}

void TMySkinDialog::btnSaveClick(const QString& chosen) {
    QString path = chosen;
    if (path.isEmpty()) {
        // The save dialog starts at the last chosen skin while that file still exists, otherwise
        // in the skin folder.
        const QString start = QFile::exists(selectedSkinPath()) ? selectedSkinPath() : SkinFolder();
        path = QFileDialog::getSaveFileName(this, btnSave->text(), start,
                                            QStringLiteral("text files (*.txt);;all files (*)"));
        if (path.isEmpty())
            return;
    }
    // QSaveFile writes to a temporary file and replaces the target at commit, so an interrupted
    // write leaves the old skin intact.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(MemoSkins->toPlainText().toUtf8());
        file.commit();
    }
    selectedSkinPath() = path;
    // The text is set aside because FormShow, called to pick up new files and keywords, clears the
    // memo.
    const QString text = MemoSkins->toPlainText();
    FormShow();
    MemoSkins->setPlainText(text);
}

} // namespace orvel
