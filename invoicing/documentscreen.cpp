#include "invoicing/documentscreen.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "foundation/dataset.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>

namespace orvel::invoicing {

QFrame* documentStartPanel(QWidget* parent, std::initializer_list<QPushButton*> buttons,
                           int buttonWidth) {
    auto* panel = withObjectName(new QFrame(parent), "Start_Panel");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setMinimumWidth(buttonWidth);
        row->addWidget(b);
    }
    row->addStretch();
    return panel;
}

DocumentClientBox addDocumentClientBox(QGridLayout* header, QWidget* parent,
                                       const QString& listHint, DocumentClientControls c) {
    c.caption = namedLabel("Label1", "Client");
    c.code = withObjectName(new QLineEdit(parent), "Client_code");
    c.code->setMaxLength(10);
    c.code->setMaximumWidth(130);
    c.search = withObjectName(new QToolButton(parent), "Search_btn");
    c.search->setIcon(searchIcon());
    c.search->setToolTip(listHint);
    c.search->setFocusPolicy(Qt::NoFocus);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(c.code);
    codeRow->addWidget(c.search);
    header->addWidget(c.caption, 0, 0);
    header->addLayout(codeRow, 0, 1);
    int row = 1;
    const char* names[] = {"DBText1", "DBText2", "DBText3", "DBText4", "DBText5"};
    for (QLabel** l : {&c.name, &c.address1, &c.address2, &c.city, &c.postalCode}) {
        *l = namedLabel(names[row - 1], "");
        header->addWidget(*l, row++, 1);
    }
    return {codeRow, row};
}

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

void addDocumentTotals(QGridLayout* grid, DocumentTotalsControls c) {
    c.subTotalCaption = namedLabel("Label8", "Sub-Total");
    c.tax1Caption = namedLabel("Label9", "G.S.T");
    c.tax2Caption = namedLabel("Label10", "P.S.T.");
    c.totalCaption = namedLabel("Label11", "TOTAL");
    c.subTotal = documentAmountLabel("SubTotal");
    c.tax1 = documentAmountLabel("Gst");
    c.tax2 = documentAmountLabel("Pst");
    c.total = documentAmountLabel("Total");
    int column = 0;
    for (auto [caption, amount] : {std::pair{c.subTotalCaption, c.subTotal},
                                   {c.tax1Caption, c.tax1},
                                   {c.tax2Caption, c.tax2},
                                   {c.totalCaption, c.total}}) {
        grid->addWidget(caption, 0, column++);
        grid->addWidget(amount, 0, column++);
    }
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

void addDocumentButtonBar(QBoxLayout* page, QWidget* parent, const char* emailName,
                          DocumentButtonControls c) {
    c.email = namedButton(emailName, "E-Mail to");
    c.print = withObjectName(new QCheckBox(QStringLiteral("Print document"), parent),
                             "Print_document_check");
    c.copiesCaption = namedLabel("Label15", "# Copies");
    c.copies = withObjectName(new QSpinBox(parent), "SpinEdit1");
    c.copies->setRange(1, 10);
    c.accept = namedButton("Accept_btn", "Accept");
    c.cancel = namedButton("Cancel_btn", "Cancel");
    c.exit = namedButton("Exit_btn", "Exit");
    c.help = namedButton("Help_btn", "Help");
    auto* row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{c.email, c.print, c.copiesCaption, c.copies})
        row->addWidget(w);
    row->addStretch();
    for (QPushButton* b : {c.accept, c.cancel, c.help, c.exit})
        row->addWidget(b);
    page->addLayout(row);
}

QUrl documentMailUrl(const QString& address) {
    return QUrl(QStringLiteral("mailto:") +
                    QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@")),
                QUrl::StrictMode);
}

bool opensPickList(QObject* watched, QEvent* event, const QWidget* box) {
    if (watched != box)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2;
}

bool focusGoesTo(std::initializer_list<const QWidget*> controls) {
    const QWidget* next = QApplication::focusWidget();
    for (const QWidget* c : controls)
        if (next == c)
            return true;
    return false;
}

bool documentCommandKey(QKeyEvent* key, bool documentOpen, const std::function<void()>& accept,
                        const QString& helpPage) {
    if (key->key() == Qt::Key_F7 && documentOpen) {
        key->accept();
        runGuarded(accept);
        return true;
    }
    if (key->key() == Qt::Key_F1) {
        key->accept();
        runGuarded([&helpPage] { showScreenHelp(helpPage); });
        return true;
    }
    return false;
}

} // namespace orvel::invoicing
