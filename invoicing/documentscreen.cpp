#include "invoicing/documentscreen.h"

#include "forms/widgets.h"
#include "foundation/dataset.h"

#include <QFrame>
#include <QLabel>

namespace orvel::invoicing {

QLabel* documentAmountLabel(const char* name) {
    QLabel* l = namedLabel(name, "");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setFrameShape(QFrame::StyledPanel);
    QSizePolicy policy = l->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    l->setSizePolicy(policy);
    return l;
}

void showDocumentTotals(const Dataset& h, QLabel* subTotal, QLabel* tax1, QLabel* tax2,
                        QLabel* total) {
    auto money = [&h](const char* f) {
        return h.field(QString::fromLatin1(f)).asCurrency().toString(2);
    };
    subTotal->setText(money("Fahdr_total"));
    tax1->setText(money("Fahdr_tax1"));
    tax2->setText(money("Fahdr_tax2"));
    total->setText(money("Fahdr_g_total"));
}

} // namespace orvel::invoicing
