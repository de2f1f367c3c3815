/*
 * Lets screens open the account list, a help page and a search icon without knowing the module
 * that supplies the list. The list is installed once through setAccountPickList and exchanges its
 * input and result with pickAccount through the shared ModuleLink.
 */
#include "forms/screenhooks.h"

#include "forms/translate.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/texts.h"

#include <QPainter>
#include <QPixmap>

namespace orvel {

namespace {
// A local static is built on first use, so installing a list works even during program start-up.
AccountPickList& pickListSlot() {
    static AccountPickList slot;
    return slot;
}
} // namespace

void setAccountPickList(AccountPickList pickList) {
    pickListSlot() = std::move(pickList);
}

int pickAccount(QWidget* owner) {
    if (!pickListSlot())
        return 0;
    const int detail = ModuleLink.detail;
    ModuleLink.detail = 0;
    // Emptied first, so a list closed without a choice cannot return the previous account.
    ModuleLink.field.clear();
    try {
        pickListSlot()(owner);
    } catch (...) {
        // The caller's detail value is put back on failure too, before the exception goes on.
        ModuleLink.detail = detail;
        throw;
    }
    ModuleLink.detail = detail;
    return ModuleLink.fieldAsInt();
}

QIcon searchIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
    return QIcon(pm);
}

void showScreenHelp(const QString& formName) {
    const HelpPages pages = LoadHelpPages(formName);
    const DefaultInfo info(MainLink.pgmdrive + QLatin1Char('/') +
                           QString::fromLatin1(DefaultInfo::FileName));
    ShowInHelpBrowser(helpPageAddress(info.plain(msg("common.helpsite1")),
                                      MainLink.language == 1 ? pages.en : pages.fr,
                                      MainLink.pgmdrive, MainLink.language));
}

} // namespace orvel
