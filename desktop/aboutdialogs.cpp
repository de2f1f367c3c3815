/*
 * Builds two fixed-size dialogs that lay white text over a picture and fade in by raising the
 * window opacity from a timer. Showing either one sets the alpha to 0 and loads its picture from
 * the settings; the plain blue background stays if there is none. The contact dialog also takes
 * its texts and details from an ini file, wraps the texts into fixed labels for the chosen
 * language, and opens web or mail addresses on a click. Both keep a reference to the settings,
 * which must outlive them.
 */
#include "desktop/aboutdialogs.h"

#include "desktop/desktopconfig.h"
#include "foundation/mailurl.h"
#include "platform/inifile.h"
#include "platform/texts.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel {

namespace {

// The transparent background lets the picture beneath show through. The parent owns the label.
QLabel* overlayLabel(QWidget* parent, const QString& text, int pointSize, bool bold) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

} // namespace

// The window hints leave a title bar without the system menu. The picture label is made first
// because siblings stack in order of creation, and the texts and the button must lie above it. The
// timer is only prepared here; showEvent starts it.
TAboutBox::TAboutBox(const DesktopSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_settings(settings) {
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(600, 300);
    ImageLogo = new QLabel(this);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(0, 0, 600, 300);
    ImageLogo->setScaledContents(true);
    ImageLogo->setStyleSheet(QStringLiteral("background: #1d3d5c;"));
    ProductName = overlayLabel(this, QStringLiteral("Orvel accounting"), 20, true);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setGeometry(30, 196, 420, 40);
    Version = overlayLabel(this, QStringLiteral("Version 6.0"), 11, false);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(32, 236, 300, 24);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKButton"));
    OKBtn->setDefault(true);
    OKBtn->setGeometry(500, 252, 80, 30);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    Timer1 = new QTimer(this);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &TAboutBox::fadeStep);
}

// Goes from 0 to 255 in steps of 5, so 51 ticks at 5 ms, about a quarter of a second. The cap
// keeps the opacity from passing 1.0, and the timer stops at full opacity.
void TAboutBox::fadeStep() {
    m_alpha = std::min(255, m_alpha + 5);
    setWindowOpacity(m_alpha / 255.0);
    if (m_alpha >= 255)
        Timer1->stop();
}

// Opacity drops to 0 before the timer starts, so every showing fades in from the beginning. A
// picture that cannot be loaded leaves the label as it was.
void TAboutBox::showEvent(QShowEvent* event) {
    m_alpha = 0;
    setWindowOpacity(0.0);
    Timer1->start();
    if (!m_settings.About_File.isEmpty()) {
        const QPixmap picture(m_settings.About_File);
        if (!picture.isNull())
            ImageLogo->setPixmap(picture);
    }
    QDialog::showEvent(event);
}

// Ends a fade that is still under way; the next showing restarts it from 0.
void TAboutBox::hideEvent(QHideEvent* event) {
    Timer1->stop();
    QDialog::hideEvent(event);
}

// Without the ini file every text and the list of lines stay empty, and the dialog still opens.
// Index 0 is English and index 1 French, the order showContactPage relies on. The keys under
// "Details" are free: only their values are used, in the order the ini reader returns the keys.
ContactDetails ContactDetails::read(const DesktopPaths& paths) {
    ContactDetails d;
    const QString path = paths.GetUIFile(QStringLiteral("contact.ini"));
    if (path.isEmpty())
        return d;
    const IniFile ini(path);
    const QString texts = QStringLiteral("Texts");
    d.support[0] = ini.value(texts, QStringLiteral("Support_en"));
    d.support[1] = ini.value(texts, QStringLiteral("Support_fr"));
    d.services[0] = ini.value(texts, QStringLiteral("Services_en"));
    d.services[1] = ini.value(texts, QStringLiteral("Services_fr"));
    d.products[0] = ini.value(texts, QStringLiteral("Products_en"));
    d.products[1] = ini.value(texts, QStringLiteral("Products_fr"));
    for (const QString& key : ini.keys(QStringLiteral("Details")))
        d.lines << ini.value(QStringLiteral("Details"), key);
    return d;
}

TContactUs::TContactUs(const DesktopSettings& settings, const ContactDetails& details,
                       QWidget* parent)
    : QDialog(parent), m_settings(settings), m_details(details) {
    setObjectName(QStringLiteral("TContactUs"));
    setWindowTitle(QStringLiteral("Contact us"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(808, 410);
    PagesContact = new QStackedWidget(this);
    PagesContact->setObjectName(QStringLiteral("PagesContact"));
    PagesContact->setGeometry(0, 0, 808, 410);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PagesContact->addWidget(TabSheet1);
    ImageLogo = new QLabel(TabSheet1);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setGeometry(0, 0, 808, 410);
    ImageLogo->setScaledContents(true);
    ImageLogo->setStyleSheet(QStringLiteral("background: #1d3d5c;"));
    Memo3 = new QPlainTextEdit(TabSheet1);
    Memo1 = new QPlainTextEdit(TabSheet1);
    Memo2 = new QPlainTextEdit(TabSheet1);
    // The memos stay hidden and only hold the texts; the labels below are what the user sees.
    for (QPlainTextEdit* memo : {Memo3, Memo1, Memo2}) {
        memo->hide();
        memo->setFixedWidth(360);
    }
    // Names and tops run in parallel, nine of each. showContactPage fills the labels by position:
    // 0 and 1 with support, 2 to 5 with services, 6 to 8 with products. A change in number or
    // order must be made there as well.
    const char* names[] = {"My_Label_1_1", "my_LAbel_1_2", "My_Label_2_1",
                           "My_Label_2_2", "My_Label_2_3", "My_Label_2_4",
                           "My_Label_3_1", "My_Label_3_2", "My_Label_3_3"};
    const int tops[] = {40, 60, 110, 130, 150, 170, 220, 240, 260};
    for (int i = 0; i < 9; ++i) {
        QLabel* label = overlayLabel(TabSheet1, QString(), 10, false);
        label->setObjectName(QString::fromLatin1(names[i]));
        label->setGeometry(30, tops[i], 380, 20);
        textLabels << label;
    }
    for (int i = 0; i < m_details.lines.size(); ++i) {
        QLabel* label = overlayLabel(TabSheet1, m_details.lines[i], 10, false);
        label->setGeometry(440, 40 + 26 * i, 340, 22);
        const QUrl url = addressOf(m_details.lines[i]);
        // addressOf turns whatever does not begin with w into a mail address, telephone numbers
        // included. Lines that begin with a digit or a plus sign are therefore left as plain text.
        if (url.isValid() && !m_details.lines[i].front().isDigit() &&
            !m_details.lines[i].startsWith(QLatin1Char('+'))) {
            label->setCursor(Qt::PointingHandCursor);
            label->setStyleSheet(QStringLiteral(
                "color: #cfe6ff; background: transparent; text-decoration: underline;"));
            // A QLabel has no clicked signal, so the dialog watches the label's mouse events
            // itself.
            label->installEventFilter(this);
        }
        detailLabels << label;
    }
    CloseBtn = new QPushButton(QStringLiteral("Close"), TabSheet1);
    CloseBtn->setObjectName(QStringLiteral("BitBtn1"));
    CloseBtn->setGeometry(700, 362, 90, 30);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    Timer1 = new QTimer(this);
    Timer1->setInterval(5);
    connect(Timer1, &QTimer::timeout, this, &TContactUs::fadeStep);
    Timer1->start();
}

// The timer is started in the constructor and keeps ticking; at 255 a tick does nothing. Setting
// m_alpha back to 0 is thus enough to start a new fade.
void TContactUs::fadeStep() {
    if (m_alpha >= 255)
        return;
    m_alpha = std::min(255, m_alpha + 5);
    setWindowOpacity(m_alpha / 255.0);
}

// Set language before calling: 2 selects French and any other value English. The memos must be
// filled before linesOf reads them. It runs on each showing, and calling it again while the dialog
// is open changes the language and repeats the fade.
void TContactUs::showContactPage() {
    PagesContact->setCurrentWidget(TabSheet1);
    m_alpha = 0;
    setWindowOpacity(0.0);
    if (!m_settings.Contact_File.isEmpty()) {
        const QPixmap picture(m_settings.Contact_File);
        if (!picture.isNull())
            ImageLogo->setPixmap(picture);
    }
    const int l = language == 2 ? 1 : 0;
    Memo3->setPlainText(m_details.support[l]);
    Memo1->setPlainText(m_details.services[l]);
    Memo2->setPlainText(m_details.products[l]);
    // The labels show the memos' lines as the memos wrap them.
    CloseBtn->setText(msg("common.close", language));
    // Breaks each paragraph between words at 375 pixels, measured in the label font, to fit labels
    // 380 wide. Runs of spaces shrink to one, and an empty paragraph gives an empty line.
    auto linesOf = [this](QPlainTextEdit* memo) {
        QStringList out;
        const QFontMetrics fm(textLabels.first()->font());
        for (const QString& paragraph : memo->toPlainText().split(QLatin1Char('\n'))) {
            QString line;
            for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                // The test for an empty line lets a single word wider than the limit stand alone
                // instead of putting a blank line before it.
                if (fm.horizontalAdvance(next) > 375 && !line.isEmpty()) {
                    out << line;
                    line = word;
                } else {
                    line = next;
                }
            }
            out << line;
        }
        return out;
    };
    const QStringList support = linesOf(Memo3), services = linesOf(Memo1),
                      products = linesOf(Memo2);
    // value() gives an empty string past the end, so a shorter text clears what the other language
    // left in the labels. Lines beyond the two, four and three labels are not shown.
    for (int i = 0; i < 2; ++i)
        textLabels[i]->setText(support.value(i));
    for (int i = 0; i < 4; ++i)
        textLabels[2 + i]->setText(services.value(i));
    for (int i = 0; i < 3; ++i)
        textLabels[6 + i]->setText(products.value(i));
}

void TContactUs::showEvent(QShowEvent* event) {
    showContactPage();
    QDialog::showEvent(event);
}

// Decides by the first letter after trimming. fromUserInput adds the scheme that a bare host name
// lacks.
QUrl TContactUs::addressOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('w'), Qt::CaseInsensitive))
        return QUrl::fromUserInput(t);
    return mailtoUrl(t);
}

void TContactUs::Label3Click(QLabel* label) {
    QDesktopServices::openUrl(addressOf(label->text()));
}

// Only the link labels have this filter installed. The label's text is itself the address to open,
// so it must stay the unaltered detail line. A handled release goes no further; all other events
// take the normal path.
bool TContactUs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        if (auto* label = qobject_cast<QLabel*>(watched)) {
            Label3Click(label);
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

} // namespace orvel
