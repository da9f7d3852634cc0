// Codes that look different but that a code column compares as one: a case-insensitive or
// accent-insensitive collation, blanks at the end, a number written two ways. In such a column
// "WHERE c = 'A002'" takes the rows of 'a002' too, so two codes of one run, or a code and another
// employee's, would have their rows renamed together.
#pragma once

#include "db/channels.h"
#include "rename/request/rename_request.h"
#include "rename_plan.h"

#include <QSet>

namespace vondal::rename {

struct CodeEqualities {
    // Refusal lines: two codes of different pairs that a column compares as one; an old code that
    // a column holding its rows compares as one with another employee's code; and a new code that
    // a column (renamed, or left out for the old code) compares as one with another employee's,
    // where it holds rows of either.
    QStringList refusals;
    // (type, pair) where the column type makes a pair's old and new code one: counting rows of its
    // new code there counts its own rows.
    QSet<std::pair<ColumnType, qsizetype>> oldIsNew;
};

// In the caller's transaction. Byte-comparing columns are decided here; the others by the server,
// a few hundred comparisons per request: every two codes of a run of up to 32 pairs, and in a
// larger batch the codes alike once case, accents, compatibility forms and trailing blanks are
// set aside (or of one value, for numbers).
CodeEqualities findCodeEqualities(db::Channels &channels, const QList<PlannedPass> &passes,
                                  const QList<CodePair> &pairs);

} // namespace vondal::rename
