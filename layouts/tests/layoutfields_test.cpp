/*
 * Checks the numbered field lists that label texts refer to, and the rules built on them:
 * recognising an entry from a text, fitting the invoice list to the tax codes, carrying a label
 * through its dialog and back, and accepting the sections of a cheque page. The functions take and
 * return plain values, so no database or form is needed.
 */
#include "layouts/layoutfields.h"

#include <gtest/gtest.h>

using namespace orvel::layouts;

namespace {

TEST(LayoutFields, ListsHaveTheirCatalogueSizesAndNumbers) {
    EXPECT_EQ(statementFieldList().size(), 35);
    EXPECT_EQ(chequeFieldList().size(), 18);
    EXPECT_EQ(purchaseOrderFieldList().size(), 53);
    EXPECT_EQ(invoiceFieldList().size(), 78);
    // Numbers start at 1 and positions at 0, so number 12 sits at position 11.
    EXPECT_EQ(chequeFieldList().at(11), "12- Invoice amount");
    EXPECT_EQ(purchaseOrderFieldList().at(49), "50- Supplier fax ");
    EXPECT_EQ(invoiceFieldList().last(), "78- Applies to");
}

TEST(LayoutFields, OnlyAListedNumberAndAHyphenNameAnEntry) {
    const QStringList cheque = chequeFieldList();
    struct Case {
        const char* text;
        int entry;
    };
    // The number must be written as in the list, "01" and not "1", with the hyphen right after it.
    // What follows the hyphen is not compared.
    for (const Case& c : {Case{"12- Invoice amount", 11},
                          {"12-", 11},
                          {"01- Anything", 0},
                          {"12 Main St", -1},
                          {"99- x", -1},
                          {"1- x", -1},
                          {"Label", -1},
                          {"", -1},
                          {"~", -1}})
        EXPECT_EQ(fieldEntryOfText(cheque, QString::fromLatin1(c.text)), c.entry) << c.text;
    // The first two codes take over existing entries and each further one appends a pair: Eco gets
    // 900 and 901 at positions 78 and 79, Levy 902 and 903 at 80 and 81.
    const QStringList invoices =
        adjustedInvoiceFields(invoiceFieldList(), {"GST", "PST", "Eco", "Levy"}, "Tax", "total");
    EXPECT_EQ(fieldEntryOfText(invoices, "900- Tax Eco"), 78);
    EXPECT_EQ(fieldEntryOfText(invoices, "903- Levy total"), 81);
    EXPECT_EQ(fieldEntryOfText(invoices, "90- x"), -1);
}

TEST(LayoutFields, InvoiceListTakesTheTaxCodesUnderVat) {
    // The space at the end of "VAT 20 " is trimmed in the entries. Three codes append one pair, 78
    // + 2 = 80.
    const QStringList list =
        adjustedInvoiceFields(invoiceFieldList(), {"VAT 20 ", "VAT 5", "Zero"}, "Tax", "total");
    ASSERT_EQ(list.size(), 80);
    EXPECT_EQ(list.at(56), "57- Tax VAT 20");
    EXPECT_EQ(list.at(25), "26- VAT 20 total");
    EXPECT_EQ(list.at(57), "58- Tax VAT 5");
    EXPECT_EQ(list.at(26), "27- VAT 5 total");
    EXPECT_EQ(list.at(78), "900- Tax Zero");
    EXPECT_EQ(list.at(79), "901- Zero total");
    EXPECT_EQ(adjustedInvoiceFields(invoiceFieldList(), {"Only"}, "Tax", "total").size(), 78);
}

TEST(LayoutFields, LabelDialogLeavesALabelAsItWasWhenClosedAtOnce) {
    const QStringList cheque = chequeFieldList();
    struct Case {
        const char* text;
        int entry;
        const char* fieldText;
    };
    for (const Case& c : {Case{"12 Main St", -1, "12 Main St"},
                          {"12- Invoice amount", 11, ""},
                          {"99- x", -1, "99- x"},
                          {"Label", -1, "Label"}}) {
        SCOPED_TRACE(c.text);
        LabelProperties label;
        label.text = QString::fromLatin1(c.text);
        label.left = -10;
        label.top = 7;
        label.width = 120;
        label.size = 40;
        label.bold = label.underline = true;
        // The dialog holds one style and a limited size: bold wins over underline, and 40 comes
        // down to 36. Text, position and width come back unchanged.
        const LabelDialogValues v = labelDialogValues(label, cheque);
        EXPECT_EQ(v.entry, c.entry);
        EXPECT_EQ(v.fieldText, QString::fromLatin1(c.fieldText));
        EXPECT_EQ(v.size, 36);
        EXPECT_EQ(v.style, 1);
        const LabelProperties back = labelOfDialog(v, cheque, label.text);
        EXPECT_EQ(back.text, label.text);
        EXPECT_EQ(back.left, -10);
        EXPECT_EQ(back.width, 120);
        EXPECT_EQ(back.size, 36);
        EXPECT_TRUE(back.bold);
        EXPECT_FALSE(back.underline);
    }
    LabelDialogValues chosen;
    chosen.entry = 14;
    chosen.style = 2;
    // Sizes below the range are raised, so 4 becomes 8.
    chosen.size = 4;
    const LabelProperties field = labelOfDialog(chosen, cheque, "Label");
    EXPECT_EQ(field.text, "15- Cheque number");
    EXPECT_TRUE(field.underline);
    EXPECT_EQ(field.size, 8);
    // With neither an entry nor a text chosen, the label's previous text stays.
    EXPECT_EQ(labelOfDialog(LabelDialogValues{}, cheque, "Kept").text, "Kept");
}

TEST(LayoutFields, ChequePageNeedsExactlyOneChequeSection) {
    struct Case {
        int a, b, c, refusal;
    };
    // A 0 marks a cheque section: exactly one is accepted, none gives refusal 4, and two or three
    // give refusal 3.
    for (const Case& k :
         {Case{0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 1, 4}, {0, 0, 1, 3}, {0, 0, 0, 3}})
        EXPECT_EQ(chequeSectionsRefusal(k.a, k.b, k.c), k.refusal) << k.a << k.b << k.c;
}

} // namespace
