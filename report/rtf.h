#pragma once

#include <QByteArray>

class QTextDocument;
class QTextDocumentFragment;

namespace orvel::report {

// Rich text as the layouts store it (RTF, as a rich-text edit control writes it) read into
// and written from a QTextDocument, which has no RTF of its own.
//
// Read: the font and colour tables, font, size, colour, bold, italic, underline, paragraph
// alignment, paragraphs, line breaks, tabs, "\'xx" escapes in the document's code page
// (\ansicpg, or the font's character set), "\u" escapes with their "\uc" fallbacks. Groups
// that are not text (style sheet, information, pictures, "\*" destinations) and unknown
// control words are skipped. Bytes that are not RTF at all are read as plain text.
//
// Write: one font table entry per family used, a colour table, "\pard" per paragraph with
// its alignment, "\par" between paragraphs, character runs with "\f", "\fs", "\cf", "\b",
// "\i", "\ul"; characters of Windows-1252 above 127 as "\'xx", others as "\uN?".
void readRtf(const QByteArray& rtf, QTextDocument& document);
QByteArray writeRtf(const QTextDocument& document);
QByteArray writeRtf(const QTextDocumentFragment& fragment);

// True when the bytes begin as an RTF document does ("{\rtf").
bool looksLikeRtf(const QByteArray& bytes);

} // namespace orvel::report
