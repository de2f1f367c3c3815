#pragma once

#include "desktop/commands.h"
#include "desktop/desktopconfig.h"

#include <QDialog>
#include <QImage>
#include <QStringList>
#include <optional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace orvel {

// Applies a skin file to the desktop settings (and the variables to the command list).
// Returns whether the background is to be loaded again (a new picture or a new colour).
struct SkinResult {
    bool backgroundChanged = false;
};
SkinResult ReadSkinInifile(const QString& path, TDesktopConfig& config, TCommandList& commands);

// The keywords of a skin file (its "SKIN_KEYWORDS" line), or none.
std::optional<QStringList> GetKeyWordsFromFile(const QString& path);
// The skin files of a folder: "SKIN*.txt" whatever the letter case, in directory order.
QStringList ListSkinFiles(const QString& folder);

// The dialog skin: the picture in grey tones, inverted, so that drawing it with
// skinCombine over the dialog's colour tints the picture with that colour.
QImage dialogSkinImage(const QImage& picture);
// Each channel of the destination less the source's, floored at 0.
QRgb skinCombine(QRgb destination, QRgb source);
// The dialog background: the colour with the skin picture combined over it.
QImage skinnedBackground(const QColor& dialogColor, const QImage& picture, const QSize& size);

// Paints the module skin (Options_Bkg) into a dialog's background label.
void ApplyDialogSkin(QLabel* picture, const DesktopSettings& settings);
// Colour, translucency and skin of the shell's small dialogs.
void applyShellDialogLook(QDialog* dialog, const DesktopSettings& settings);

class TMySkinDialog : public QDialog {
    Q_OBJECT
public:
    TMySkinDialog(const DesktopPaths& paths, const DesktopSettings& settings,
                  QWidget* parent = nullptr);

    QListWidget* ListBoxSkins;
    QListWidget* ListBoxKeywords;
    QPlainTextEdit* MemoSkins;
    QLabel* labelSkins;
    QLabel* LabelSkinCount;
    QLabel* LabelKeywords;
    QPushButton* btnSave;
    QPushButton* btnApplySkin;
    QPushButton* btnClose;

    // The skin last chosen or saved; lives for the whole run.
    static QString& selectedSkinPath();

    QString SkinFolder() const;
    static QString FixFName(const QString& entry);
    void FormShow();
    void FillSkinKeywords();
    void ListBoxSkinsClick();
    void ListBoxKeywordsClick();
    // Writes the memo to a file chosen by the caller (nullptr asks the save dialog).
    void btnSaveClick(const QString& chosen = QString());

protected:
    void showEvent(QShowEvent* event) override;

private:
    DesktopPaths m_paths;
};

} // namespace orvel
