#include "warehouse/IssueTypes.h"

using namespace Qt::StringLiterals;

namespace tarvik {

const QList<IssueType>& issueTypeTable() {
    static const QList<IssueType> table = {}; // TODO(helper): the types
    return table;
}

const IssueType* issueType(const QString& name) {
    for (const IssueType& t : issueTypeTable())
        if (t.name == name) return &t;
    return nullptr;
}

} // namespace tarvik
