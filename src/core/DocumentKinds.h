#pragma once

#include <QList>
#include <QString>

namespace tarvik {

// A kind of numbered document, declared once: numbering, the books check
// (`tarvikerp --check`) and the pickers read this table. Tables and columns
// come only from here; nothing a user types ever becomes one.
struct DocumentKind {
    QString prefix;         // two letters of the number: organisation + prefix + yyyymmdd + 001
    QString caption;        // what the document is called ("入库单")
    QString table;          // header table
    QString column;         // number column of the header (unique per kind)
    QString lines;          // line table (its column `column` names the document); empty: none
    bool linesRequired = false; // a stored document always has lines (the books check says so otherwise)
    QString quantityColumn; // line column whose non-zero rows post to the stock journal
    QString journalKind;    // 单据类型 of its stock journal rows; empty: it posts no stock
    QString printKey;       // 报表名称 of its stored print format; empty: none
    QString movementClass;  // first character of its movement types ("1" receipts, "2" issues); empty: none
};

const QList<DocumentKind>& documentKinds();
// nullptr for a prefix no kind has.
const DocumentKind* documentKind(const QString& prefix);

} // namespace tarvik
