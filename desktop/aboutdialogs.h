#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace orvel {

struct DesktopSettings;
struct DesktopPaths;

// The About box: product name, version and the About picture; fades in when shown.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(const DesktopSettings& settings, QWidget* parent = nullptr);

    QLabel* ImageLogo;
    QLabel* Version;
    QLabel* ProductName;
    QPushButton* OKBtn;
    QTimer* Timer1;
    // The alpha value the fade has reached (0 to 255).
    int alphaValue() const { return m_alpha; }
    void fadeStep();

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    const DesktopSettings& m_settings;
    int m_alpha = 0;
};

// How to reach support, services and sales; read from the UI folder's "contact.ini".
struct ContactDetails {
    QString support[2]; // explanatory texts, English then French
    QString services[2];
    QString products[2];
    QStringList lines; // the clickable details (e-mail addresses, web pages, telephones)
    static ContactDetails read(const DesktopPaths& paths);
};

class TContactUs : public QDialog {
    Q_OBJECT
public:
    TContactUs(const DesktopSettings& settings, const ContactDetails& details,
               QWidget* parent = nullptr);

    QStackedWidget* PagesContact;
    QWidget* TabSheet1;
    QLabel* ImageLogo;
    QPlainTextEdit* Memo3;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QList<QLabel*> textLabels; // My_Label_1_1 ... My_Label_3_3
    QList<QLabel*> detailLabels;
    QPushButton* CloseBtn;
    QTimer* Timer1;
    int language = 1;

    // Shows the contact page: picture, texts line by line, fade from 0.
    void showContactPage();
    // The address a contact label opens: a web page, or a new e-mail.
    static QUrl addressOf(const QString& text);
    void Label3Click(QLabel* label);
    int alphaValue() const { return m_alpha; }
    void fadeStep();

protected:
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const DesktopSettings& m_settings;
    ContactDetails m_details;
    int m_alpha = 0;
};

} // namespace orvel
