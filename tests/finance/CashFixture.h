#pragma once

#include "basic/Organisation.h"
#include "finance/MoneyDocuments.h"

#include <QTest>

// A cash account and money moved through it, for the tests of what posts to it.
namespace tarvik::test {

inline void addCash(AppContext& ctx, const QString& number, double opening, bool isDefault = true) {
    const AccountRecord a{number, QStringLiteral("现金") + number, QStringLiteral("本公司"),
                          QStringLiteral("现金账户"), opening, isDefault};
    QVERIFY(AccountService(ctx).create(a));
}

// A receipt (预收货款) or payment (其他付款) without lines through the cash account XJ.
inline void moveCash(AppContext& ctx, MoneySide side, double amount) {
    MoneyDocument d;
    d.amount = amount;
    d.summary = QStringLiteral("往来款");
    d.account = QStringLiteral("XJ");
    d.partyNo = QStringLiteral("KH001");
    d.partyName = QStringLiteral("宏达食品");
    d.category = side == MoneySide::Receipt ? QStringLiteral("预收货款") : QStringLiteral("其他付款");
    const ResultOf<QString> saved = MoneyDocumentService(ctx, side).save(d);
    QVERIFY2(saved, qPrintable(saved.message()));
}

} // namespace tarvik::test
