/*
 * Turns checked links into CSV bytes and hands a finished report to standard output or to a file.
 * linkReport makes a list of texts per link and passes it through csvLine, which sends each text
 * through csvField, so quoting is decided in one place. The header is a literal that skips this
 * path: its names must need no quoting and must stand in the order of the fields list.
 */
#include "cli/link_report.h"

#include "cli/job_parts.h"
#include "platform/app_error.h"
#include "store/text_file.h"

namespace {

QByteArray csvField(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\r') && !bytes.contains('\n'))
        return bytes;
    // Inner quotes are doubled before the outer pair goes on, so a"b becomes "a""b"; the other
    // order would double the outer pair too.
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

}  // namespace

QString deadKey(DeadState dead)
{
    switch (dead) {
        case DeadState::Confirmed:
            return QStringLiteral("confirmed");
        case DeadState::Suspect:
            return QStringLiteral("suspect");
        case DeadState::None:
            break;
    }
    return {};
}

QByteArray linkReport(const TSM& store, const std::vector<CheckedLink>& links)
{
    QByteArray csv = "title,url,folder,updated,status,method,location,ms,verdict,dead\r\n";
    for (const CheckedLink& link : links) {
        const QStringList fields = {
            store.field(link.entry, field::Title),
            store.field(link.entry, field::Url),
            store.field(link.entry, field::Folder),
            store.field(link.entry, field::Updated),
            link.status > 0 ? QString::number(link.status) : QString(),
            link.viaGet ? QStringLiteral("GET") : QStringLiteral("HEAD"),
            link.location,
            QString::number(link.ms),
            laneKey(link.verdict.lane),
            deadKey(link.dead),
        };
        csv += csvLine(fields);
    }
    return csv;
}

QByteArray csvLine(const QStringList& fields)
{
    QByteArray line;
    for (qsizetype f = 0; f < fields.size(); ++f) {
        if (f > 0)
            line += ',';
        line += csvField(fields[f]);
    }
    return line + "\r\n";
}

bool deliverReport(const QString& reportFile, const QByteArray& report, QTextStream& out, QTextStream& err)
{
    if (reportFile == QLatin1String("-")) {
        // The stream takes text, so the UTF-8 bytes are decoded first.
        out << QString::fromUtf8(report) << Qt::flush;
        return true;
    }
    try {
        writeFileBytes(reportFile, report);
    } catch (const AppError& e) {
        err << kProgram << ": 報告を書けません: " << e.message() << Qt::endl;
        return false;
    }
    return true;
}
