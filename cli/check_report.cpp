/*
 * Turns the checks of several sections into one text and returns it, printing nothing itself. Each
 * check first becomes a list of pairs of label and value, which both layouts share. The terminal
 * layout turns those lists into rows by matching labels and then appends the values of several
 * lines in full; the script layout writes them one after another. Since the label is what joins
 * sections into a row, a finding must carry the same label in each section.
 */
#include "check_report.h"

#include "history_table.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(check)
};

QString yesNo(bool yes)
{
    return yes ? Text::tr("是") : Text::tr("否");
}

using Finding = std::pair<QString, QString>; // what, and what was found

// A table on a terminal shows a finding's first line: it says how many problems there are.
QString writing(const QStringList &problems)
{
    if (problems.isEmpty())
        return Text::tr("可寫入每個代號欄位");
    if (problems.size() == 1)
        return problems.first();
    // The first line has to make sense alone, as the table cuts the value there. Problems a, b and
    // c give a line with the count 3 and a, then b and c on lines of their own.
    return Text::tr("%1 個問題，第一個：%2").arg(problems.size()).arg(problems.first()) + u'\n' +
           problems.mid(1).join(u'\n');
}

// An unreachable section yields just two findings, the connection with its problem and whether it
// can be renamed; the others are added only after the database was reached.
QList<Finding> findingsOf(const rename::InstallationCheck &check)
{
    QList<Finding> findings{{Text::tr("連線"), check.reachable() ? Text::tr("可連上") : check.problem}};
    if (check.reachable()) {
        // The missing table is tested before the missing columns, so an empty column list is read
        // as complete only when the table exists.
        const QString employee = !check.employeeTable ? Text::tr("沒有這個資料表")
                                 : check.employeeColumnsMissing.isEmpty()
                                     ? Text::tr("有 EMPLOYEE_ID 與 EMPLOYEE_NAME")
                                     : Text::tr("缺少 %1").arg(check.employeeColumnsMissing.join(u' '));
        findings << Finding{Text::tr("伺服器版本"), check.serverVersion} << Finding{Text::tr("ODS"), check.ods}
                 << Finding{Text::tr("頁面大小"), QString::number(check.pageSize)}
                 << Finding{Text::tr("強制寫入"), yesNo(check.forcedWrites)} << Finding{Text::tr("EMPLOYEE"), employee}
                 << Finding{Text::tr("第 1 輪（EMPLOYEE_ID）資料表"), QString::number(check.employeeIdTables)}
                 << Finding{Text::tr("第 2 輪（CHG_USER）資料表"), QString::number(check.changedByTables)}
                 << Finding{Text::tr("未決的交易"), QString::number(check.runsInLimbo)}
                 << Finding{Text::tr("寫入"), writing(check.writeProblems)}
                 << Finding{Text::tr("連線字元集"), QStringLiteral("%1 (%2)").arg(check.charSet, check.converter)}
                 << Finding{Text::tr("員工資料抽樣"),
                            check.sampleProblem.isEmpty()
                                ? Text::tr("%1 筆，%2 筆無法正確解碼").arg(check.sampleRows).arg(check.sampleFaults)
                                : check.sampleProblem};
    }
    findings << Finding{Text::tr("可以更新"), yesNo(check.renamable())};
    return findings;
}

// Pads by displayWidth rather than by the number of characters, so that columns line up on the
// terminal. Text already as wide as asked, or wider, comes back unchanged.
QString padded(const QString &text, int width)
{
    return text + QString(qMax(0, width - displayWidth(text)), u' ');
}

// A finding of several lines shows its first in the table; every one of them follows the table,
// under its section and what it is.
QString wholeFindings(const QList<rename::InstallationCheck> &checks, const QList<QList<Finding>> &columns)
{
    // columns[i] must hold the findings of checks[i], since the section's name is taken by the
    // same index. Each line break in a value gains two spaces after it, which keeps the later
    // lines indented like the first.
    QString text;
    for (qsizetype i = 0; i < checks.size(); ++i)
        for (const Finding &finding : columns[i])
            if (finding.second.contains(u'\n'))
                text += QStringLiteral("\n[%1] %2:\n  %3\n")
                            .arg(checks[i].section, finding.first,
                                 finding.second.split(u'\n').join(QStringLiteral("\n  ")));
    return text;
}

// Findings down, sections across; a section that could not be reached has fewer findings.
QString table(const QList<rename::InstallationCheck> &checks)
{
    QList<QList<Finding>> columns;
    for (const rename::InstallationCheck &check : checks)
        columns << findingsOf(check);
    // The labels of all sections together, each once, in the order they are first met. Taking them
    // from one section alone would lose rows when that section was unreachable.
    QStringList labels;
    for (const QList<Finding> &column : std::as_const(columns))
        for (const Finding &finding : column)
            if (!labels.contains(finding.first))
                labels << finding.first;
    // The header starts with an empty cell above the labels, so section i stands in column i + 1
    // of each row.
    QList<QStringList> rows{QStringList{QString()}};
    for (const rename::InstallationCheck &check : checks)
        rows.first() << QStringLiteral("[%1]").arg(check.section);
    for (const QString &label : std::as_const(labels)) {
        QStringList row{label};
        for (const QList<Finding> &column : std::as_const(columns)) {
            // Stays empty when the section has no such finding. The cell is still added, so each
            // row is as long as the header, which the indexing of widths below relies on.
            QString value;
            for (const Finding &finding : column)
                if (finding.first == label)
                    value = finding.second;
            row << value;
        }
        rows << row;
    }
    QList<int> widths(rows.first().size(), 0);
    // Only first lines are measured because only they are shown here; a long later line would
    // widen the column for nothing.
    for (const QStringList &row : std::as_const(rows))
        for (qsizetype i = 0; i < row.size(); ++i)
            widths[i] = qMax(widths[i], displayWidth(row[i].section(u'\n', 0, 0)));
    QString text;
    for (const QStringList &row : std::as_const(rows)) {
        QStringList cells;
        // The last cell is left unpadded, so that lines do not end in filler spaces.
        for (qsizetype i = 0; i < row.size(); ++i)
            // A finding of several lines shows its first here, and whole below.
            cells << (i + 1 == row.size() ? row[i].section(u'\n', 0, 0)
                                          : padded(row[i].section(u'\n', 0, 0), widths[i]));
        text += cells.join(QStringLiteral("  ")) + u'\n';
    }
    return text + wholeFindings(checks, columns);
}

QString lines(const QList<rename::InstallationCheck> &checks)
{
    QString text;
    for (const rename::InstallationCheck &check : checks)
        for (const Finding &finding : findingsOf(check))
            text += QStringLiteral("%1\t%2\t%3\n")
                        .arg(check.section, finding.first, QString(finding.second).replace(u'\n', u' '));
    // Line breaks become spaces here, in a copy, so that a finding remains one line for a script
    // reading line by line.
    return text;
}

} // namespace

QString checkReport(const QList<rename::InstallationCheck> &checks, bool terminal)
{
    return terminal ? table(checks) : lines(checks);
}

} // namespace vondal::cli
