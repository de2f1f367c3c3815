#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

class QHBoxLayout;

namespace orvel {

// The skin values of the main window: set from the desktop file and by skins, read by every
// module screen and dialog while it is created.
struct SkinOptions {
    QString Options_Bkg; // background picture file; empty when none
    QString Options_Top;
    QString Options_Bottom; // footer picture file
    QString Options_Company;
    QColor Options_Font_Color = Qt::black;
    QColor Options_Form_Color; // invalid: the platform's window colour
    QString Options_Msg_Bkg;   // picture of message panels
    QColor Options_Msg_Color = QColor(0xFF, 0xFF, 0xE1);
    QColor Options_Msg_Font_Color = Qt::black;
    QColor Options_DbGrid_Color;
    int Options_Alpha = 255;
};

// The one set of skin values of the process (owned by the main window's desktop code).
SkinOptions& skinOptions();

// The window colour and, when the alpha lies between 127 and 254, the window's translucency.
void applyFormStyle(QWidget* form);

// The grey picture printed into the window colour: each pixel of the picture becomes the grey
// of its intensity, (61 red + 174 green + 21 blue) / 256, inverted; that is subtracted from
// the window colour channel by channel, never below 0.
QImage skinCompose(const QImage& picture, const QColor& windowColor);

// A picture area that holds controls: the background picture of a screen (skinned) or its
// footer (drawn as it is). Without a picture it shows the window colour.
class SkinImage : public QWidget {
    Q_OBJECT
public:
    explicit SkinImage(QWidget* parent = nullptr);
    // Loads the file as a skinned background (grey, inverted, subtracted from the colour).
    void setSkinPicture(const QString& fileName);
    // Loads the file as a plain picture.
    void setPlainPicture(const QString& fileName);
    void setSkinSource(const QImage& picture, bool skinned);
    const QImage& source() const { return m_source; }
    bool skinned() const { return m_skinned; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage m_source;
    bool m_skinned = false;
};

// Gives the image the skin of the session's background picture (when one is set).
void ApplySkinBackground(SkinImage* image);
// Gives target the skinned drawing and the picture of source.
void CopySkinImage(const SkinImage* source, SkinImage* target);
// Loads the footer picture into a footer image (when one is set).
void ApplySkinFooter(SkinImage* image);

// The page of a skinned dialog: a column without margins or spacing that starts with the
// background picture `ImgBkg_01`, taking the free height, for the dialog's controls.
SkinImage* addSkinnedBody(QWidget* dialog);
// The footer picture `name` that ends the page of addSkinnedBody, and the row of its buttons.
struct SkinnedFooter {
    SkinImage* image;
    QHBoxLayout* buttons;
};
SkinnedFooter addSkinnedFooter(QWidget* dialog, const char* name = "ImgBotFrm");
// The skin of a page of addSkinnedBody and addSkinnedFooter: the background, the footer
// picture and the window colour.
void applyDialogSkin(QWidget* dialog, SkinImage* body, SkinImage* footer);

} // namespace orvel
