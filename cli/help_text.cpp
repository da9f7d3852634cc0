#include "help_text.h"

#include "history_table.h"

#include <QCoreApplication>

namespace vondal::cli {
namespace {

// The texts of this file, in the operator's language.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(help)
};

struct ExitCodeHelp {
    const char *code;
    const char *meaning;
};

const QList<ExitCodeHelp> kExitCodes{
    {"0", QT_TRANSLATE_NOOP("help", "已更新（--dry-run：已計數；--recover：沒有未決的交易）")},
    {"1", QT_TRANSLATE_NOOP("help", "資料庫、連線或設定錯誤，所有更新已復原（--recover：有資料庫無法查看）")},
    {"2", QT_TRANSLATE_NOOP("help", "檢查未通過（沒有代號、空白代號、控制字元、新代號已存在、原代號不存在、"
                                    "同一資料庫兩次），資料未變更")},
    {"3", QT_TRANSLATE_NOOP("help", "提交時連線中斷，無法確認結果；請重新查詢原員工代號")},
    {"4", QT_TRANSLATE_NOOP("help", "跨資料庫的更新在某些資料庫中留在或可能留在未決狀態；請執行 EmpCode --recover")},
    {"64", QT_TRANSLATE_NOOP("help", "用法錯誤")},
    {"130", QT_TRANSLATE_NOOP("help", "被 Ctrl+C 中止（SIGTERM 為 143），所有更新已復原")},
};

QString optionColumn(const OptionHelp &option)
{
    QStringList spelled;
    for (const QString &name : option.names)
        spelled << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString column = spelled.join(QStringLiteral(", "));
    if (!option.valueName.isEmpty())
        column += u' ' + Text::tr(option.valueName.toUtf8().constData());
    return column;
}

// Two columns, the second one starting where the widest first one ends.
QString twoColumns(const QList<std::pair<QString, QString>> &rows)
{
    int width = 0;
    for (const auto &[left, right] : rows)
        width = qMax(width, displayWidth(left));
    QString text;
    for (const auto &[left, right] : rows)
        text += QStringLiteral("  ") + left + QString(width - displayWidth(left) + 2, u' ') + right + u'\n';
    return text;
}

} // namespace

const QList<OptionHelp> &commandLineOptions()
{
    static const QList<OptionHelp> options{
        {{QStringLiteral("old")},
         QStringLiteral(QT_TRANSLATE_NOOP("help", "代號")),
         QT_TRANSLATE_NOOP("help", "員工目前的代號。")},
        {{QStringLiteral("new")},
         QStringLiteral(QT_TRANSLATE_NOOP("help", "代號")),
         QT_TRANSLATE_NOOP("help", "要改成的代號（尚未使用）。")},
        {{QStringLiteral("batch")},
         QStringLiteral(QT_TRANSLATE_NOOP("help", "檔案")),
         QT_TRANSLATE_NOOP("help", "在一個交易中更新檔案（UTF-8）中每一行「原代號,新代號」。")},
        {{QStringLiteral("dry-run")},
         QString(),
         QT_TRANSLATE_NOOP("help", "不變更任何資料：依資料表與欄位，計算使用原代號的資料筆數。")},
        {{QStringLiteral("connection")},
         QStringLiteral(QT_TRANSLATE_NOOP("help", "名稱")),
         QT_TRANSLATE_NOOP("help", "使用連線設定檔的這一節（預設 Vondal）。給兩次以上時，在所有這些資料庫中"
                                   "一次更新，以兩階段提交。與 --history 同用時，只列出這些資料庫的紀錄。")},
        {{QStringLiteral("recover")},
         QString(),
         QT_TRANSLATE_NOOP("help", "處理中斷的跨資料庫更新留下的未決交易，在 --connection 給的資料庫中"
                                   "（預設：每一節）；與 --dry-run 同用時只說明會怎麼做。")},
        {{QStringLiteral("history")},
         QString(),
         QT_TRANSLATE_NOOP("help", "列出紀錄中最後 N 次更新（預設 20）：EmpCode --history [N]。")},
        {{QStringLiteral("h"), QStringLiteral("help")}, QString(), QT_TRANSLATE_NOOP("help", "顯示這段說明。")},
        {{QStringLiteral("v"), QStringLiteral("version")}, QString(), QT_TRANSLATE_NOOP("help", "顯示版本。")},
    };
    return options;
}

QString helpText()
{
    QList<std::pair<QString, QString>> options;
    for (const OptionHelp &option : commandLineOptions())
        options.append({optionColumn(option), Text::tr(option.description)});
    QList<std::pair<QString, QString>> exitCodes;
    for (const ExitCodeHelp &exit : kExitCodes)
        exitCodes.append({QString::fromLatin1(exit.code), Text::tr(exit.meaning)});
    return Text::tr("員工代號更新：在資料庫的每個資料表中，將員工的原代號改為新代號。\n"
                    "不帶參數時開啟視窗（--connection 名稱：使用連線設定檔的另一節）。\n\n"
                    "用法：EmpCode --old 代號 --new 代號 [--connection 名稱]... [--dry-run]\n"
                    "      EmpCode --batch 檔案 [--connection 名稱]... [--dry-run]\n"
                    "      EmpCode --recover [--connection 名稱]... [--dry-run]\n"
                    "      EmpCode --history [N] [--connection 名稱]...\n\n"
                    "選項：\n") +
           twoColumns(options) + u'\n' + Text::tr("結束代碼：\n") + twoColumns(exitCodes);
}

} // namespace vondal::cli
